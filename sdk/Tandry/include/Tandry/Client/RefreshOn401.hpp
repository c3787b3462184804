#pragma once

#include "Tandry/Session/SessionManager.hpp"
#include "Tandry/Call/TandryTransport.hpp"

#include <expected>
#include <memory>
#include <string_view>

namespace Tandry {

// Whether a 401 with this code is one a new access token can cure.
bool isRefreshable401(const TandryError& error);

// Runs the operation with the call; when it is refused with a 401 that a new token cures, on a
// call that can carry the user's token while someone was signed in, refreshes the session once
// (shared with every call that hit the same refusal, skipped when someone else already refreshed)
// and runs it once more while the session is still the same user's. What comes out is always
// what the operation gave: a failed refresh never replaces the 401.
template <class Result, class Operation>
Runtime::Task<std::expected<Result, TandryError>> withRefreshOn401(const TandryCall& call, SessionManager& session,
                                                                   const Operation& operation) {
  auto snapshot = co_await session.currentSession(false);
  auto first = co_await operation(call);
  if (first || !isRefreshable401(first.error()) || !call.takesUserToken() || !snapshot) co_return first;
  auto held = co_await session.currentSession(false);
  if (held && held->refreshToken() == snapshot->refreshToken()) {
    auto refreshed = co_await session.refresh();
    if (!refreshed) co_return first;
  }
  auto now = co_await session.currentSession(false);
  if (!now || now->userId() != snapshot->userId()) co_return first;
  co_return co_await operation(call);
}

// The rule around another transport.
class RefreshOn401 final : public TandryTransport {
 public:
  RefreshOn401(std::shared_ptr<TandryTransport> next, std::shared_ptr<SessionManager> session);
  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override;

  const std::shared_ptr<TandryTransport> next;
  const std::shared_ptr<SessionManager> session;
};

}  // namespace Tandry
