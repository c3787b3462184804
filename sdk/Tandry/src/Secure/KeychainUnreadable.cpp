#include "Tandry/Secure/KeychainUnreadable.hpp"

#include "Tandry/Secure/SecureItemStatus.hpp"
#include "Tandry/Text/Texts.hpp"

namespace Tandry {

std::string KeychainUnreadable::description() const {
  return std::string(Texts::keyringCannotBeRead) + SecureItemStatus::describe(status) + ")";
}

}  // namespace Tandry
