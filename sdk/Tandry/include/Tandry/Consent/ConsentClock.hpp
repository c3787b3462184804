#pragma once

#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace Tandry {

// The consent service's time: `now` in milliseconds since 1970 (UTC), and `after`, which runs an
// action once when a delay in milliseconds has passed unless the answered closure cancelled it
// first. Both may be called from any thread; `after` only arms its timer and returns.
struct ConsentClock {
  std::function<std::int64_t()> now;
  std::function<std::function<void()>(std::int64_t delay, std::function<void()> action)> after;

  // Over a runtime clock: its wall time rounded to whole milliseconds, and delays slept in tasks
  // on the executor (a zero or negative delay runs as soon as the task runs).
  static ConsentClock over(std::shared_ptr<const Runtime::Clock> clock, Runtime::Executor executor);
};

// Seconds since 1970 as whole milliseconds, halves away from zero; the ends of the 64-bit range for
// times beyond it.
std::int64_t consentMilliseconds(double seconds);

}  // namespace Tandry
