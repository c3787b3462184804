#pragma once

#include <optional>
#include <string>

namespace Tandro {

// A failure on the way to or from the service.
struct TransportFailure {
  std::optional<std::string> code;
  std::string message;

  TransportFailure(std::optional<std::string> c, std::string m) : code(std::move(c)), message(std::move(m)) {}
  explicit TransportFailure(std::string m) : message(std::move(m)) {}

  friend bool operator==(const TransportFailure&, const TransportFailure&) = default;
};

}  // namespace Tandro
