#pragma once

#include "Tandry/Runtime/Clock.hpp"

namespace Tandry::Runtime {

// A clock whose time runs `factor` times faster than real time from the moment it is made, for
// tests: with a factor of 1000 a sleep of 5 seconds takes 5 milliseconds, and both readings
// advance 5 seconds meanwhile.
class ScaledClock final : public Clock {
 public:
  explicit ScaledClock(double factor, Date wallStart = Date{1700000000});

  Monotonic now() const override;
  Date wallNow() const override;
  Task<void> sleep(Duration duration) const override;

 private:
  double factor_;
  std::chrono::steady_clock::time_point realStart_;
  Date wallStart_;
};

}  // namespace Tandry::Runtime
