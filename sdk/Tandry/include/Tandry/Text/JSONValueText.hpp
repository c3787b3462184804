#pragma once

#include "Tandry/Text/JSONValue.hpp"

#include <expected>
#include <string_view>

namespace Tandry {

// A whole JSON text read straight into a value, with no document in between: the same value as
// `JSONValue::from` of `TandryJSON::parse` of the text, and refused where that is refused.
std::expected<JSONValue, JSONError> parseJSONValue(std::string_view text);

}  // namespace Tandry
