#pragma once

#include <cstdint>
#include <string>

namespace Tandry {

// The outcome of reading or adding an item: found with its bytes, failed with the status of the
// store's call, or missing.
struct KeychainRead {
  enum class Kind { found, failed, missing };
  Kind kind = Kind::missing;
  std::string data;
  std::int32_t status = 0;

  static KeychainRead found(std::string data) { return {Kind::found, std::move(data), 0}; }
  static KeychainRead failed(std::int32_t status) { return {Kind::failed, {}, status}; }
  static KeychainRead missing() { return {}; }

  friend bool operator==(const KeychainRead&, const KeychainRead&) = default;
};

}  // namespace Tandry
