#pragma once

#include <optional>
#include <string>

namespace Tandro {

// A value that could not be read or written.
struct CodecFailure {
  std::optional<std::string> code;
  std::string message;

  CodecFailure(std::optional<std::string> c, std::string m) : code(std::move(c)), message(std::move(m)) {}
  explicit CodecFailure(std::string m) : message(std::move(m)) {}

  friend bool operator==(const CodecFailure&, const CodecFailure&) = default;
};

}  // namespace Tandro
