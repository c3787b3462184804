#pragma once

#include "Tandry/Text/Date.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace Tandry {

// A social sign-in under way, kept from the provider's answer until the auth service has answered
// its completion: the transaction, the secret that proves this sign-in began it, and the
// provider's ID token. It holds a token, so it is kept in a secure item or in memory only.
struct SocialTransaction {
  struct Completion {
    std::string idToken;
    std::optional<std::string> givenName;
    std::optional<std::string> familyName;
    friend bool operator==(const Completion&, const Completion&) = default;
  };

  std::string id;
  // The project's address without leading or trailing "/".
  std::string scope;
  // "apple" or "google".
  std::string provider;
  Date savedAt;
  std::string completionVerifier;
  Completion completion;

  // Kept for this many seconds; the keychain store also drops records dated this far ahead.
  static constexpr double freshSeconds = 600;
  static constexpr double futureSeconds = 60;

  friend bool operator==(const SocialTransaction&, const SocialTransaction&) = default;
};

// The JSON form: the field names as keys, names left out when absent, "savedAt" as seconds since
// 2001-01-01T00:00:00Z.
void to_json(nlohmann::json& json, const SocialTransaction& transaction);
void from_json(const nlohmann::json& json, SocialTransaction& transaction);

}  // namespace Tandry
