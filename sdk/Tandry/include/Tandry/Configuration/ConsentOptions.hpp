#pragma once

#include "Tandry/Configuration/ConsentState.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Tandry {

// The initial consent setup the application hands the consent service: the state each named key
// starts in, the version of the consent text, and the application's own keys.
struct ConsentOptions {
  std::map<std::string, ConsentState> start;
  std::optional<std::string> textVersion;
  std::vector<std::string> customKeys;

  friend bool operator==(const ConsentOptions&, const ConsentOptions&) = default;
};

}  // namespace Tandry
