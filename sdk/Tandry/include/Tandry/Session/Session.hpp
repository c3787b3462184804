#pragma once

#include "Tandry/Text/Date.hpp"
#include "Tandry/Text/JSONValue.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace Tandry {

// The signed-in state the session manager holds, stores, renews and hands to listeners. Its text
// form shows the user id and expiry only: no form of a session ever shows a token.
class Session {
 public:
  Session(std::string accessToken, std::string refreshToken, Date expiresAt, std::string userId,
          std::optional<JSONValue> user = std::nullopt, std::optional<std::string> project = std::nullopt);

  const std::string& accessToken() const { return accessToken_; }
  const std::string& refreshToken() const { return refreshToken_; }
  Date expiresAt() const { return expiresAt_; }
  const std::string& userId() const { return userId_; }
  const std::optional<JSONValue>& user() const { return user_; }
  // The project the session belongs to (inside the library).
  const std::optional<std::string>& project() const { return project_; }

  // "Session(userId: …, expiresAt: …)".
  std::string description() const;

  // The "sub" of the token's payload, read without checking its signature; empty when none.
  static std::string userIdFromAccessToken(std::string_view token);

  friend bool operator==(const Session&, const Session&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Session& session) { return out << session.description(); }

 private:
  std::string accessToken_;
  std::string refreshToken_;
  Date expiresAt_;
  std::string userId_;
  std::optional<JSONValue> user_;
  std::optional<std::string> project_;
};

}  // namespace Tandry
