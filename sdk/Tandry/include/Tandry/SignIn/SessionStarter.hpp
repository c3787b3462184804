#pragma once

#include "Tandry/AuthAPI/Client.hpp"
#include "Tandry/Session/SessionManager.hpp"
#include "Tandry/Session/TokenPair.hpp"

#include <expected>
#include <memory>
#include <optional>

namespace Tandry {

// Turns a token answer into a started session: stored and reported as signed in, then, for an
// answer without a user, the user fetched with the new session's token (GET /auth/user), stored
// and reported as updated.
struct SessionStarter {
  AuthAPI::Client api{nullptr};
  std::shared_ptr<SessionManager> session;

  // The user of the new session. A failed fetch leaves the started session in place.
  Runtime::Task<std::expected<AuthAPI::User, TandryError>> start(const TokenPair& tokens,
                                                                 const std::optional<AuthAPI::User>& user) const;

  // The user as the session keeps it (the contract's keys and dates), and back.
  static std::expected<JSONValue, TandryError> userValue(const AuthAPI::User& user);
  static std::optional<AuthAPI::User> user(const JSONValue& value);
};

}  // namespace Tandry
