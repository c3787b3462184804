#pragma once

#include "Tandry/Configuration/ConfigurationError.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace Tandry {

// The sentence part of a refused machine name; the configuration's other texts are in Texts.hpp.
inline constexpr std::string_view machineNotOneSegment =
    ": its machine name is not one plain path segment (letters, digits, \"-\", \".\", \"_\" and \"~\")";

// A backend's machine name stands as one segment in upload paths: letters, digits, "-", ".", "_"
// and "~" only, and neither "." nor "..".
inline std::expected<void, ConfigurationError> checkMachine(std::string_view machine) {
  bool plain = !machine.empty() && machine != "." && machine != "..";
  for (char c : machine)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~');
  if (plain) return {};
  return std::unexpected(
      ConfigurationError::invalid("backend " + std::string(machine) + std::string(machineNotOneSegment)));
}

}  // namespace Tandry
