#pragma once

#include <string>

namespace Tandry {

// The session changed under a running operation.
struct SessionChangedError {
  std::string code = "session_changed";
  std::string description;

  friend bool operator==(const SessionChangedError&, const SessionChangedError&) = default;
};

}  // namespace Tandry
