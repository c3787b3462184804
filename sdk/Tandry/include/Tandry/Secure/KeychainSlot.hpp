#pragma once

#include "Tandry/Secure/KeychainRead.hpp"

#include <string_view>

namespace Tandry {

// What a store that keeps one document needs of its item.
class KeychainSlot {
 public:
  virtual ~KeychainSlot() = default;
  virtual KeychainRead read() const = 0;
  virtual std::int32_t write(std::string_view data) const = 0;
  virtual bool remove() const = 0;
};

}  // namespace Tandry
