#pragma once
// Readers for a tool call's arguments. Each argument has a list of accepted keys, tried in order;
// a key whose value has another kind counts as absent. Arguments that are no object have no keys.
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::files {

using Keys = std::initializer_list<std::string_view>;

// The first key whose value is a JSON string.
std::optional<std::string> text(const nlohmann::json& args, Keys keys);

// The first key whose value reads as a whole number: a non-negative integer as it is, a negative
// one as 0, a fraction truncated toward zero (saturating), or a decimal string (trimmed, one
// optional "+", within 64 bits).
std::optional<std::uint64_t> number(const nlohmann::json& args, Keys keys);

// Set when the first key, and otherwise the second, holds true or the text "true" in any case.
bool flag(const nlohmann::json& args, std::string_view first, std::string_view second);

// Set when any of the keys holds a true value by the rule of flag.
bool anyFlag(const nlohmann::json& args, Keys keys);

}  // namespace ostrel::files
