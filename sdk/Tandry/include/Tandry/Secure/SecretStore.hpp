#pragma once

#include "Tandry/Secure/KeychainRead.hpp"

#include <string_view>

namespace Tandry {

// What the installation identity needs of its item.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual KeychainRead read() const = 0;
  virtual KeychainRead add(std::string_view data) const = 0;
  virtual std::int32_t write(std::string_view data) const = 0;
};

}  // namespace Tandry
