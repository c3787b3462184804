#pragma once

#include "Tandry/Text/JSONValue.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <expected>
#include <string_view>

namespace Tandry::TandryJSON {

// The whole text read straight into a JSONValue, as JSONValue::from(parse(text)) gives it (the
// same nesting limit, numbers kept exact by the same rules, a repeated key's last value kept),
// without the nlohmann tree between: for readers of many small documents, such as a chat's events.
std::expected<JSONValue, JSONError> parseValue(std::string_view text);

}  // namespace Tandry::TandryJSON
