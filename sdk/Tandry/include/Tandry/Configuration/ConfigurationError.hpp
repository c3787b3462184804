#pragma once

#include <string>

namespace Tandry {

// A configuration that cannot be made (invalid), or something asked of it that it does not hold
// (missing).
struct ConfigurationError {
  enum class Kind { missing, invalid };
  Kind kind = Kind::invalid;
  std::string message;

  static ConfigurationError invalid(std::string message) { return {Kind::invalid, std::move(message)}; }
  static ConfigurationError missing(std::string message) { return {Kind::missing, std::move(message)}; }
  // "Tandry configuration: " and the message.
  std::string description() const;

  friend bool operator==(const ConfigurationError&, const ConfigurationError&) = default;
};

}  // namespace Tandry
