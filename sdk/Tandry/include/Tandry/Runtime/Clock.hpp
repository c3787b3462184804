#pragma once

#include "Tandry/Text/Date.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <chrono>
#include <memory>

namespace Tandry::Runtime {

// Every wait and time reading that behaviour depends on goes through a Clock, so tests can run
// waits of seconds in milliseconds.
class Clock {
 public:
  using Monotonic = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  virtual ~Clock() = default;
  // The monotonic instant: for deadlines and durations.
  virtual Monotonic now() const = 0;
  // The wall-clock instant: for dates sent or stored.
  virtual Date wallNow() const = 0;
  // Waits the given time on the running task's executor; throws Cancelled when the task is
  // cancelled meanwhile.
  virtual Task<void> sleep(Duration duration) const = 0;
};

// Real time.
std::shared_ptr<const Clock> systemClock();

// Waits the given real time on the running task's executor; throws Cancelled when the task is
// cancelled meanwhile. Clocks build their sleeps on it.
Task<void> waitReal(Clock::Duration duration);

}  // namespace Tandry::Runtime
