#pragma once
// Every wait and time reading that behaviour depends on goes through a Clock, so tests can run
// seconds of waiting in milliseconds.
#include <chrono>
#include <cstdint>
#include <memory>

namespace ostrel::util {

class Clock {
 public:
  virtual ~Clock() = default;
  // Whole seconds since the Unix epoch, 0 when the clock reads earlier.
  virtual std::uint64_t unixSeconds() = 0;
  // The monotonic clock.
  virtual std::chrono::steady_clock::time_point now() = 0;
  virtual void sleep(std::chrono::nanoseconds duration) = 0;
};

// The system's clocks.
class SystemClock final : public Clock {
 public:
  std::uint64_t unixSeconds() override;
  std::chrono::steady_clock::time_point now() override;
  void sleep(std::chrono::nanoseconds duration) override;
};

// One shared system clock.
std::shared_ptr<Clock> systemClock();

}  // namespace ostrel::util
