#pragma once

#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Session/SessionManager.hpp"

#include <optional>
#include <vector>

namespace Tandry {

// One refresh under way: its outcome once it has one, and the callers waiting for it. Each waiter
// reads its own stream, into which the outcome and the waiter's own time limit race; the first to
// arrive is the one it reads. Touched on the manager's actor only.
struct SessionManager::Flight {
  std::optional<Outcome> outcome;
  std::vector<Runtime::AsyncStream<Outcome>::Continuation> waiters;

  void settle(const Outcome& settled) {
    outcome = settled;
    auto waiting = std::move(waiters);
    waiters.clear();
    for (const auto& waiter : waiting) waiter.yield(settled);
  }
};

}  // namespace Tandry
