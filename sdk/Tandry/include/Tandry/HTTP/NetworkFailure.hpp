#pragma once

#include <boost/system/error_code.hpp>

#include <string>

namespace Tandry {

// Why an exchange ended without an HTTP answer: the system's error and its readable description,
// or a cancellation.
struct NetworkFailure {
  boost::system::error_code code;
  std::string description;
  bool cancelled = false;
};

}  // namespace Tandry
