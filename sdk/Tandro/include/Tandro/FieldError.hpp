#pragma once

#include <string>

namespace Tandro {

// One input field the service refused.
struct FieldError {
  std::string field;
  std::string message;

  friend bool operator==(const FieldError&, const FieldError&) = default;
};

}  // namespace Tandro
