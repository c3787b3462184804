#pragma once

#include "Tandry/Text/Date.hpp"

#include <ostream>
#include <string>

namespace Tandry {

// The session an application that runs its own sign-in hands to the SDK. Its text form shows the
// user id read from the token and the expiry, never a token.
struct TandryKeptSession {
  std::string accessToken;
  std::string refreshToken;
  Date expiresAt;

  std::string description() const;
  friend bool operator==(const TandryKeptSession&, const TandryKeptSession&) = default;
  friend std::ostream& operator<<(std::ostream& out, const TandryKeptSession& kept) {
    return out << kept.description();
  }
};

}  // namespace Tandry
