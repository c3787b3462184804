#include "Tandry/Secure/KeychainUnreadable.hpp"

#include "Tandry/Text/Texts.hpp"

namespace Tandry {

std::string KeychainUnreadable::description() const {
  return std::string(Texts::keychainCannotBeRead) + std::to_string(status) + ")";
}

}  // namespace Tandry
