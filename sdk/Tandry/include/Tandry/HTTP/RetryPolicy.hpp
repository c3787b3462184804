#pragma once

#include "Tandry/Runtime/RandomSource.hpp"
#include "Tandry/Call/TandryError.hpp"

#include <cstdint>
#include <optional>

namespace Tandry {

// How often a call is sent at most (the first send included) and the seconds of waiting that cap
// each back-off, refuse a longer retry-after and bound the waits on a key still in use.
struct RetryPolicy {
  std::int64_t attempts = 3;
  double maxWaitSeconds = 30.0;

  // 3 attempts, 30 seconds: what the application passes.
  static constexpr RetryPolicy standard() { return {3, 30.0}; }
  // 1 attempt, 30 seconds.
  static constexpr RetryPolicy once() { return {1, 30.0}; }

  // The wait before sending again after the send numbered `attempt` (from 1) failed with the
  // error; nothing when it is not sent again. Back-off is 0.5·2^(attempt−1) s capped at the
  // budget, times a factor in [0.8, 1.2]; a service's retry-after within the budget is kept
  // exactly.
  static std::optional<double> delay(const TandryError& error, std::int64_t attempt, double budget,
                                     Runtime::RandomSource& random);

  friend bool operator==(const RetryPolicy&, const RetryPolicy&) = default;
};

}  // namespace Tandry
