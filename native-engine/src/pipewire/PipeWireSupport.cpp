/*
 * Starts the PipeWire library once and provides the bounded wait that callers use to follow a
 * loop's callbacks.
 */
#include "pipewire/PipeWireSupport.hpp"

#include "PipeWire.hpp"

#include <ctime>
#include <mutex>

namespace cv {

void pipewire_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

bool wait_on_loop(pw_thread_loop* loop, std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    ts.tv_nsec += 50'000'000;
    // Carries into the seconds: 980 ms + 50 ms becomes one second more and 30 ms.
    if (ts.tv_nsec >= 1'000'000'000) {
      ts.tv_sec += 1;
      ts.tv_nsec -= 1'000'000'000;
    }
    pw_thread_loop_timed_wait_full(loop, &ts);
  }
  return true;
}

}  // namespace cv
