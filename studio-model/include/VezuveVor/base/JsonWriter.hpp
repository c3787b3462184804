#pragma once
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace VezuveVor {

// The writer of every document whose bytes are fixed. Keys are written sorted by their bytes,
// forward slashes are never escaped, non-ASCII text stays UTF-8, and doubles are written as
// their shortest round-trip text. Integers stay integers.
//
// pretty: each member and element on its own line, two spaces per level, " : " between key
// and value; empty arrays and objects as [] and {}. compact: no white space at all.
// Slashes::escaped writes "/" as "\/" (the Producer's thread files).
struct JsonWriter {
  enum class Layout { pretty, compact };
  enum class Slashes { plain, escaped };

  // Fails with a description when a value has no JSON form (a number that is not finite,
  // text that is not UTF-8).
  static std::expected<std::string, std::string> write(const nlohmann::json& value, Layout layout,
                                                       Slashes slashes = Slashes::plain);
  // Appends text as a JSON string, quotes and all, as `write` writes it; false, with `out` cut
  // anywhere, when the text is not UTF-8.
  static bool appendString(std::string& out, std::string_view text, Slashes slashes = Slashes::plain);
};

}  // namespace VezuveVor
