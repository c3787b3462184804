#pragma once

#include "Tandro/FieldError.hpp"
#include "Tandro/ServerFailure.hpp"

#include <optional>
#include <string>
#include <vector>

namespace Tandro {

// The service refused the input (400).
struct ValidationFailure {
  std::vector<FieldError> fields;
  std::optional<std::string> requestId;
  std::optional<ServerFailure> failure;

  friend bool operator==(const ValidationFailure&, const ValidationFailure&) = default;
};

}  // namespace Tandro
