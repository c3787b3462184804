/*
 * The handler only sets a flag, and a waiting thread polls it every 50 ms and requests the stop,
 * because request_stop may run callbacks that are not fit for a signal handler.
 */
#include "SignalCancel.hpp"

#include <chrono>

namespace cvtool {

namespace {

std::atomic<bool> signalled{false};
// A signal handler may use an atomic only if it is lock-free.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onCancelSignal(int) { signalled.store(true); }

}  // namespace

SignalCancel::SignalCancel() {
  signalled.store(false);
  struct sigaction action{};
  action.sa_handler = onCancelSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
  waiter_ = std::thread([this] {
    while (!done_.load()) {
      if (signalled.exchange(false)) stop_.request_stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
}

SignalCancel::~SignalCancel() {
  done_.store(true);
  // Joined before the members it uses are destroyed.
  waiter_.join();
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
}

}  // namespace cvtool
