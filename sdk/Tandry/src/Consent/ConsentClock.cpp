#include "Tandry/Consent/ConsentClock.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tandry {

std::int64_t consentMilliseconds(double seconds) {
  const double scaled = std::round(seconds * 1000);
  if (!(scaled > static_cast<double>(std::numeric_limits<std::int64_t>::min()))) return std::numeric_limits<std::int64_t>::min();
  if (!(scaled < static_cast<double>(std::numeric_limits<std::int64_t>::max()))) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(scaled);
}

namespace {

// A year: beyond what any consent timer waits, and far inside what a steady clock can count.
constexpr std::int64_t longestDelay = 365LL * 24 * 60 * 60 * 1000;

}  // namespace

ConsentClock ConsentClock::over(std::shared_ptr<const Runtime::Clock> clock, Runtime::Executor executor) {
  ConsentClock made;
  made.now = [clock] { return consentMilliseconds(clock->wallNow().secondsSince1970); };
  made.after = [clock, executor](std::int64_t delay, std::function<void()> action) -> std::function<void()> {
    auto handle = Runtime::spawn(executor, [clock, delay, action = std::move(action)]() -> Runtime::Task<void> {
      co_await clock->sleep(std::chrono::milliseconds(std::clamp<std::int64_t>(delay, 0, longestDelay)));
      if (co_await Runtime::isCancelled()) co_return;
      action();
    });
    return [handle] { handle.cancel(); };
  };
  return made;
}

}  // namespace Tandry
