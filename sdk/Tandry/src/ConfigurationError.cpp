/*
 * Puts the shared configuration prefix before an error's message.
 */
#include "Tandry/ConfigurationError.hpp"

#include "Tandry/Texts.hpp"

namespace Tandry {

std::string ConfigurationError::description() const { return std::string(Texts::configurationPrefix) + message; }

}  // namespace Tandry
