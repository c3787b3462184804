#pragma once

#include "Tandry/Consent/Kept.hpp"

#include <optional>
#include <string_view>

namespace Tandry {

// The document read straight from its text, without building a JSON value first, when the text
// keeps to the form `Kept::encode` writes: the document's own members once each, choices in
// ascending order of their keys, whole numbers written without a fraction or an exponent, strings
// of ASCII without `\u` escapes, little nesting. None for any other text, which the general
// reading then decides (also whether it is unreadable): whatever this reads, that reading would
// read alike.
std::optional<Kept> readPlainKept(std::string_view bytes);

}  // namespace Tandry
