#pragma once

#include "Tandry/Call/TandryError.hpp"
#include "Tandry/HTTP/NetworkFailure.hpp"

#include <boost/system/error_code.hpp>

#include <cstdint>
#include <string>
#include <system_error>

namespace Tandry {

// An error as the console records it: the domain it comes from, its number and its readable text
// (redacted when it is recorded). Made from the SDK's error kinds and the system's error codes.
struct ConsoleError {
  std::string domain;
  std::int64_t code = 0;
  std::string description;

  // The category's name ("system", "generic", "curl"), the number and its message.
  static ConsoleError of(const std::error_code& error);
  static ConsoleError of(const boost::system::error_code& error);
  // The category and number of the failure's code, its own description.
  static ConsoleError of(const NetworkFailure& failure);
  // Domain "tandry", the HTTP status as the number (0 without an answer), the error's description.
  static ConsoleError of(const TandryError& error);

  friend bool operator==(const ConsoleError&, const ConsoleError&) = default;
};

}  // namespace Tandry
