#pragma once

#include "Tandry/Text/Date.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace Tandry {

// A token answer as the session manager takes it.
struct TokenPair {
  std::string accessToken;
  std::string refreshToken;
  std::int64_t expiresIn = 0;
  std::optional<Date> expiresAt;

  friend bool operator==(const TokenPair&, const TokenPair&) = default;
};

}  // namespace Tandry
