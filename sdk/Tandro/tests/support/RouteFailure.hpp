#pragma once

#include "Tandro/BackendError.hpp"

#include <utility>

namespace Tandro::Testing {

// The failure type of the test routes: the backend error as it came.
struct RouteFailure {
  explicit RouteFailure(BackendError e) : error(std::move(e)) {}
  BackendError error;
};

}  // namespace Tandro::Testing
