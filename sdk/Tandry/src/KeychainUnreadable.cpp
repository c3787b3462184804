/*
 * Builds the error's text from a fixed message, the status and a closing parenthesis.
 */
#include "Tandry/KeychainUnreadable.hpp"

#include "Tandry/Texts.hpp"

namespace Tandry {

std::string KeychainUnreadable::description() const {
  return std::string(Texts::keychainCannotBeRead) + std::to_string(status) + ")";
}

}  // namespace Tandry
