#pragma once

#include "Tandry/HTTP/RetryPolicy.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Runtime/RandomSource.hpp"
#include "Tandry/Call/TandryTransport.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace Tandry {

// Sends a call again after a passing failure (429, 502, 503, 504, no answer) where sending twice
// does no harm: a safe method (GET, HEAD, QUERY) or a call its contract marks idempotent. Gives
// every idempotent call one idempotency key for all its sends and waits while the service reports
// that key still in use. The error it finally gives is the last one of the transport below,
// unchanged.
class RetryingTransport final : public TandryTransport {
 public:
  // Waits the given seconds; throws Runtime::Cancelled when the task is cancelled.
  using Sleep = std::function<Runtime::Task<void>(double seconds)>;

  // budget: when given, every send of one call, retries and waits included, must be over within
  // it (the call carries the deadline down to the transport that sends it); a wait that would end
  // past it is not begun, and the last error is given at once.
  RetryingTransport(std::shared_ptr<TandryTransport> next, RetryPolicy policy, Sleep sleep,
                    std::shared_ptr<Runtime::RandomSource> random = Runtime::systemRandom(),
                    std::optional<Runtime::Clock::Duration> budget = std::nullopt);

  // The clock's sleep, for seconds (a wait longer than the clock can count waits its longest).
  static Sleep sleepOn(std::shared_ptr<const Runtime::Clock> clock);

  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override;

  const RetryPolicy& policy() const { return policy_; }

 private:
  // The call is copied into the coroutine, so it may outlive the caller's.
  Runtime::Task<std::expected<TandryReply, TandryError>> sendRetrying(TandryCall call);

  std::shared_ptr<TandryTransport> next_;
  RetryPolicy policy_;
  Sleep sleep_;
  std::shared_ptr<Runtime::RandomSource> random_;
  std::optional<Runtime::Clock::Duration> budget_;
};

}  // namespace Tandry
