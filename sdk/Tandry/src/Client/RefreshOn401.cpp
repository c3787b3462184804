/*
 * Wraps a transport so that its calls go through withRefreshOn401() with the session, and decides
 * which 401 answers call for a refresh.
 */
#include "Tandry/Client/RefreshOn401.hpp"

#include <array>

namespace Tandry {

// The code matters as well as the status: a 401 with a code outside the list, such as
// "invalid_dpop_proof", gives false because new tokens are not the answer to it.
bool isRefreshable401(const TandryError& error) {
  static constexpr std::array<std::string_view, 5> codes = {"invalid_token", "token_expired", "session_expired",
                                                            "session_revoked", "missing_token"};
  if (error.status != 401) return false;
  for (auto code : codes)
    if (error.code == code) return true;
  return false;
}

RefreshOn401::RefreshOn401(std::shared_ptr<TandryTransport> next, std::shared_ptr<SessionManager> session)
    : next(std::move(next)), session(std::move(session)) {}

Runtime::Task<std::expected<TandryReply, TandryError>> RefreshOn401::send(const TandryCall& call) {
  // The call is copied into the coroutine, so it may outlive the caller's.
  return [](TandryCall copy, std::shared_ptr<TandryTransport> next,
            std::shared_ptr<SessionManager> session) -> Runtime::Task<std::expected<TandryReply, TandryError>> {
    // The reference is to the coroutine's own parameter, which keeps the transport alive until the
    // answer is in.
    auto sending = [&next](const TandryCall& sent) { return next->send(sent); };
    co_return co_await withRefreshOn401<TandryReply>(copy, *session, sending);
  }(call, next, session);
}

}  // namespace Tandry
