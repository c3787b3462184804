#pragma once

namespace Corvane {

// Where start-up spends its time: with CORVANE_STARTUP_MARKS set, each mark prints
// "corvane-startup-mark NAME monotonic_ns=N thread_cpu_ns=N" to standard error (the wall clock and
// the processor time of the thread that marks, so far), read by `bench/app/first-frame.py --marks`.
// Without it a mark costs one test of a flag read once.
struct StartupMarks {
  static void mark(const char* name);
};

}  // namespace Corvane
