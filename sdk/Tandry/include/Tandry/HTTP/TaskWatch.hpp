#pragma once

#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/HTTP/TDNetworkMetrics.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace Tandry {

// Attached to one exchange: forwards upload progress (total bytes sent, total expected), as the
// session reports it, from the session's I/O thread, and keeps the exchange's metrics. The session
// never follows a redirect, so a watched exchange never does either.
class TaskWatch {
 public:
  using Progress = std::function<void(std::int64_t sent, std::int64_t expected)>;

  explicit TaskWatch(Progress told) : told(std::move(told)) {}

  const Progress told;
  Locked<std::optional<TDNetworkMetrics>> collected;

  // The session's reports.
  void sentBodyData(std::int64_t sent, std::int64_t expected) const {
    if (told) told(sent, expected);
  }
  void collectedMetrics(TDNetworkMetrics metrics) {
    collected.withLock([&](auto& value) { value = std::move(metrics); });
  }
};

}  // namespace Tandry
