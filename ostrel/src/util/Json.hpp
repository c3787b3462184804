#pragma once
// The engine's own JSON writer: compact, members of every object in ascending byte order of
// their names, doubles as their shortest round-trip text. Parsing is nlohmann-json's.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ostrel::util {

using Json = nlohmann::json;

// Appends a JSON string literal for text: quote, backslash and control characters (DEL left as
// it is) escaped, everything else copied byte for byte.
void appendString(std::string& out, std::string_view text);

// Appends value in compact form with sorted members.
void appendCompact(std::string& out, const Json& value);

// The value in compact form with sorted members.
std::string compact(const Json& value);

// Whether text is valid UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool validUtf8(std::string_view text);

// Parses exactly one JSON value with white space around it; nothing else. Depth limited.
// Gives a discarded value on failure and fills error with the reader's text when given.
struct ParseProblem {
  std::string text;
  std::size_t line = 0;
  std::size_t column = 0;
};
bool parse(std::string_view text, Json& out, ParseProblem* problem = nullptr, bool rejectDuplicates = false);

// The text in double quotes with quote, backslash and control characters escaped (\", \\, \n,
// \r, \t, \0, \u{1b}), as the engine names a value in its messages.
std::string quoted(std::string_view text);

// Deepest nesting the reader accepts.
inline constexpr std::size_t maxDepth = 128;

}  // namespace ostrel::util
