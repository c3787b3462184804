/*
 * Renders a configuration error as the shared prefix followed by its message.
 */
#include "Tandry/Configuration/ConfigurationError.hpp"

#include "Tandry/Text/Texts.hpp"

namespace Tandry {

std::string ConfigurationError::description() const { return std::string(Texts::configurationPrefix) + message; }

}  // namespace Tandry
