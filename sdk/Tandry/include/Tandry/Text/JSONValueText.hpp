#pragma once

#include "Tandry/Text/JSONValue.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>

namespace Tandry {

// A whole JSON text read straight into a value, with no document in between: the same value as
// `JSONValue::from` of `TandryJSON::parse` of the text, and refused where that is refused.
std::expected<JSONValue, JSONError> parseJSONValue(std::string_view text);
// One value of a longer text, from `at` on (blanks before it skipped), by the same rules, counting
// its nesting from `depth` levels already open; `at` moves past it. None where no value is there.
std::optional<JSONValue> readJSONValue(std::string_view text, std::size_t& at, int depth);

}  // namespace Tandry
