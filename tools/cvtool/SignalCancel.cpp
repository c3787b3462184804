#include "SignalCancel.hpp"

#include <ctime>

namespace cvtool {

namespace {

sigset_t cancelSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

SignalCancel::SignalCancel() {
  const sigset_t set = cancelSignals();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
  waiter_ = std::thread([this, set] {
    const timespec wait{0, 50'000'000};
    while (!done_.load()) {
      if (sigtimedwait(&set, nullptr, &wait) > 0) stop_.request_stop();
    }
  });
}

SignalCancel::~SignalCancel() {
  done_.store(true);
  waiter_.join();
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace cvtool
