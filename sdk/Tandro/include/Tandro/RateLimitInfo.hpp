#pragma once

#include "Tandro/ServerFailure.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace Tandro {

// Too many requests (429); retryAfter in whole seconds.
struct RateLimitInfo {
  std::optional<std::int64_t> retryAfter;
  std::optional<std::string> requestId;
  std::optional<ServerFailure> failure;

  friend bool operator==(const RateLimitInfo&, const RateLimitInfo&) = default;
};

}  // namespace Tandro
