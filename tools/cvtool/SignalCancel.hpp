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
  // Catches both signals, whichever thread they reach and even where the shell started the tool
  // with them ignored (a background job of a script), and turns them into a stop on a thread of
  // its own.
  SignalCancel();
  SignalCancel(const SignalCancel&) = delete;
  SignalCancel& operator=(const SignalCancel&) = delete;
  // Puts the signals' earlier handling back.
  ~SignalCancel();

  std::stop_token token() const { return stop_.get_token(); }
  bool cancelled() const { return stop_.stop_requested(); }

 private:
  std::stop_source stop_;
  struct sigaction previousInt_{};
  struct sigaction previousTerm_{};
  std::atomic<bool> done_{false};
  std::thread waiter_;
};

}  // namespace cvtool
