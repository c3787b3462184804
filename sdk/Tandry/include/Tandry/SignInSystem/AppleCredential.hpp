#pragma once

#include <optional>
#include <string>

namespace Tandry {

// What Sign in with Apple answers: the identity token (never empty) and the names given.
struct AppleCredential {
  std::string idToken;
  std::optional<std::string> givenName;
  std::optional<std::string> familyName;
  friend bool operator==(const AppleCredential&, const AppleCredential&) = default;
};

}  // namespace Tandry
