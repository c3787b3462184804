#pragma once

#include "Tandro/ServerFailure.hpp"

#include <optional>
#include <string>

namespace Tandro {

// Refused for want of a valid sign-in (401).
struct AuthFailure {
  std::optional<std::string> requestId;
  std::optional<ServerFailure> failure;

  friend bool operator==(const AuthFailure&, const AuthFailure&) = default;
};

}  // namespace Tandro
