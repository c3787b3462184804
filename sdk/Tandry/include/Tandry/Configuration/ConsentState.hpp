#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>

namespace Tandry {

// What the user chose for one consent key. A key with no choice and no start state has no
// ConsentState at all (an empty optional), never a third case.
enum class ConsentState { granted, denied };

// "granted" or "denied".
std::string_view rawValue(ConsentState state);
// The state of that raw text; any other text gives none.
std::optional<ConsentState> consentState(std::string_view raw);

// Coded as its raw text; any other text fails to decode.
void to_json(nlohmann::json& json, ConsentState state);
void from_json(const nlohmann::json& json, ConsentState& state);

}  // namespace Tandry
