#pragma once

#include "Tandry/Call/TandryError.hpp"
#include "Tandry/Configuration/ConsentState.hpp"

#include <expected>
#include <map>
#include <string>

namespace Tandry {

// Every key of a map of choices must be a consent key before any of them is recorded: the first
// one that is not fails the whole map with "invalid_consent_key" (operation "consent.set").
std::expected<void, TandryError> checkChoiceKeys(const std::map<std::string, ConsentState>& choices);

}  // namespace Tandry
