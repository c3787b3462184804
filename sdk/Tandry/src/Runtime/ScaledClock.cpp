#include "Tandry/Runtime/ScaledClock.hpp"

#include <cmath>

namespace Tandry::Runtime {

ScaledClock::ScaledClock(double factor, Date wallStart)
    : factor_(factor > 0 && std::isfinite(factor) ? factor : 1.0),
      realStart_(std::chrono::steady_clock::now()),
      wallStart_(wallStart) {}

Clock::Monotonic ScaledClock::now() const {
  auto real = std::chrono::steady_clock::now() - realStart_;
  auto scaled = std::chrono::duration<double, std::nano>(real) * factor_;
  return realStart_ + std::chrono::duration_cast<Duration>(scaled);
}

Date ScaledClock::wallNow() const {
  auto elapsed = std::chrono::duration<double>(now() - realStart_).count();
  return Date{wallStart_.secondsSince1970 + elapsed};
}

Task<void> ScaledClock::sleep(Duration duration) const {
  return waitReal(std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::nano>(duration) / factor_));
}

}  // namespace Tandry::Runtime
