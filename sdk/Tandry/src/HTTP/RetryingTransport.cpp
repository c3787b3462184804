#include "Tandry/HTTP/RetryingTransport.hpp"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>

namespace Tandry {

namespace {

bool isSafe(const std::string& method) { return method == "GET" || method == "HEAD" || method == "QUERY"; }

bool hasIdempotencyKey(const TandryCall& call) {
  return std::ranges::any_of(call.headers(), [](const auto& header) {
    const auto& name = header.first;
    return std::ranges::equal(name, std::string_view("idempotency-key"),
                              [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  });
}

std::string lowercased(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

RetryingTransport::RetryingTransport(std::shared_ptr<TandryTransport> next, RetryPolicy policy, Sleep sleep,
                                     std::shared_ptr<Runtime::RandomSource> random,
                                     std::optional<Runtime::Clock::Duration> budget)
    : next_(std::move(next)),
      policy_(policy),
      sleep_(std::move(sleep)),
      random_(std::move(random)),
      budget_(budget) {}

RetryingTransport::Sleep RetryingTransport::sleepOn(std::shared_ptr<const Runtime::Clock> clock) {
  return [clock = std::move(clock)](double seconds) -> Runtime::Task<void> {
    using Duration = Runtime::Clock::Duration;
    const double nanoseconds = std::max(0.0, seconds) * 1e9;
    // Durations beyond what the clock counts wait its longest; NaN waits nothing.
    const double longest =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(Duration::max()).count());
    Duration wait =
        !(nanoseconds == nanoseconds) ? Duration::zero()
        : nanoseconds >= longest
            ? Duration::max()
            : std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds)));
    co_await clock->sleep(wait);
  };
}

Runtime::Task<std::expected<TandryReply, TandryError>> RetryingTransport::send(const TandryCall& call) {
  return sendRetrying(call);
}

Runtime::Task<std::expected<TandryReply, TandryError>> RetryingTransport::sendRetrying(TandryCall call) {
  TandryCall copy = std::move(call);
  if (copy.idempotent() && !hasIdempotencyKey(copy)) copy.headers()["Idempotency-Key"] = lowercased(random_->uuid());
  const bool safe = isSafe(copy.method());
  if (budget_ && !copy.deadline()) copy.setDeadline(std::chrono::steady_clock::now() + *budget_);
  // A wait that would end past the call's deadline leaves no time to send again.
  auto outlasts = [&](double wait) {
    return copy.deadline() && std::chrono::steady_clock::now() + std::chrono::duration<double>(wait) >= *copy.deadline();
  };
  std::int64_t attempt = 1;
  double waited = 0.0;
  while (true) {
    auto answer = co_await next_->send(copy);
    if (answer) co_return answer;
    const TandryError& error = answer.error();
    if (copy.idempotent() && error.status == 409 && error.code == "idempotency_key_in_use") {
      double wait =
          error.retryAfter && *error.retryAfter > 0 && std::isfinite(*error.retryAfter) ? *error.retryAfter : 1.0;
      if (waited + wait > policy_.maxWaitSeconds || outlasts(wait)) co_return answer;
      co_await Runtime::checkCancellation();
      co_await sleep_(wait);
      waited += wait;
      continue;
    }
    if ((safe || copy.idempotent()) && attempt < policy_.attempts) {
      auto delay = RetryPolicy::delay(error, attempt, policy_.maxWaitSeconds, *random_);
      if (!delay || outlasts(*delay)) co_return answer;
      co_await Runtime::checkCancellation();
      co_await sleep_(*delay);
      ++attempt;
      continue;
    }
    co_return answer;
  }
}

}  // namespace Tandry
