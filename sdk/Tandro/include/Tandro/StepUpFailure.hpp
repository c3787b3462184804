#pragma once

#include "Tandro/ServerFailure.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tandro {

// The action needs a more recent or stronger sign-in (401 "insufficient_user_authentication").
struct StepUpFailure {
  std::vector<std::string> acrValues;
  std::optional<std::int64_t> maxAge;
  std::optional<std::string> requestId;
  std::optional<ServerFailure> failure;

  friend bool operator==(const StepUpFailure&, const StepUpFailure&) = default;
};

}  // namespace Tandro
