/*
 * Presents the app's keeper as a session store that can only be read. Each load asks the keeper
 * anew and builds a session from its tokens; save and clear change nothing, and store fails with
 * the same error that refused calls get.
 */
#include "Tandry/Session/KeptSessionStore.hpp"

#include "Tandry/Text/Texts.hpp"

#include <algorithm>
#include <cmath>

namespace Tandry {

TandryError sessionKeptByApp(std::string op) {
  TandryError error;
  error.op = std::move(op);
  error.code = "session_kept_by_app";
  error.message = std::string(Texts::sessionKeptByApp);
  return error;
}

Runtime::Task<std::expected<TandryReply, TandryError>> refuseKeptByApp(std::string op) {
  co_return std::unexpected(sessionKeptByApp(std::move(op)));
}

KeptSessionStore::KeptSessionStore(std::shared_ptr<TandrySessionKeeper> keeper, std::string project,
                                   std::function<Date()> now)
    : keeper(std::move(keeper)), project(std::move(project)), now(std::move(now)) {}

std::expected<std::optional<Session>, KeychainUnreadable> KeptSessionStore::load() {
  auto kept = keeper->current();
  if (!kept) return std::nullopt;
  const Date instant = now();
  constexpr double longest = 2592000;  // 30 days
  double lifetime = kept->expiresAt.secondsSince1970 - instant.secondsSince1970;
  // A non-finite or past expiry counts as due now, and one further off than 30 days is cut: 40
  // days ahead becomes now + 2592000 s.
  if (!std::isfinite(lifetime) || lifetime < 0) lifetime = 0;
  lifetime = std::min(lifetime, longest);
  auto userId = Session::userIdFromAccessToken(kept->accessToken);
  return Session(std::move(kept->accessToken), std::move(kept->refreshToken), Date{instant.secondsSince1970 + lifetime},
                 std::move(userId), std::nullopt, project);
}

// True, so that a caller that tracks failed writes, as SessionManager::persist does, records none
// as pending.
bool KeptSessionStore::save(const Session&) { return true; }

bool KeptSessionStore::clear() { return true; }

std::expected<bool, TandryError> KeptSessionStore::store(const Session&) {
  return std::unexpected(sessionKeptByApp("auth.session"));
}

}  // namespace Tandry
