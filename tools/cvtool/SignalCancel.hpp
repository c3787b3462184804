#pragma once
// SIGINT and SIGTERM turned into a stop request, so that a long job ends the way the studio's own
// cancel ends it (its partial files removed) instead of dying half-way.
#include <atomic>
#include <stop_token>
#include <thread>

#include <signal.h>

namespace cvtool {

class SignalCancel {
 public:
  // Blocks both signals in this thread (threads started later inherit that) and waits for them
  // on a thread of its own. Make it before the job starts its threads.
  SignalCancel();
  SignalCancel(const SignalCancel&) = delete;
  SignalCancel& operator=(const SignalCancel&) = delete;
  // Unblocks the signals again; one that came in meanwhile is not acted on twice.
  ~SignalCancel();

  std::stop_token token() const { return stop_.get_token(); }
  bool cancelled() const { return stop_.stop_requested(); }

 private:
  std::stop_source stop_;
  sigset_t previous_{};
  std::atomic<bool> done_{false};
  std::thread waiter_;
};

}  // namespace cvtool
