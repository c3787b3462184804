#pragma once

#include <cstdint>
#include <string>

namespace Tandry {

// A read of a stored key or session failed; the next call tries the store again.
struct KeychainUnreadable {
  std::int32_t status = 0;

  std::string description() const;
  friend bool operator==(const KeychainUnreadable&, const KeychainUnreadable&) = default;
};

}  // namespace Tandry
