#pragma once

namespace Corvane {

// Where start-up spends its time: with CORVANE_STARTUP_MARKS set, each mark prints
// "corvane-startup-mark NAME monotonic_ns=N thread_cpu_ns=N waiting_ns=N thread=T" to standard
// error (the wall clock; of the thread that marks, so far, its processor time and how long it
// waited, ready, for a processor; and that thread), read by `bench/app/first-frame.py --marks`,
// which tells from them how long a thread slept between two of its marks. Without it a mark costs
// one test of a flag read once.
struct StartupMarks {
  static void mark(const char* name);
};

}  // namespace Corvane
