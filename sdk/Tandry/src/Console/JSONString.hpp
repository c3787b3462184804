#pragma once

#include <string>
#include <string_view>

namespace Tandry {

// Appends the text as a JSON string: quotes, backslashes and control characters escaped, "/" as
// "\/" when asked, everything else as it is.
void appendJSONString(std::string& out, std::string_view text, bool escapeSlash);

// The position of the first byte at or after `from` that needs an escape in a JSON string (a
// control character, a quote, a backslash, or "/" when asked), or the text's size. With
// `stopBeyondASCII` a byte above 0x7F ends the run too.
std::size_t jsonStringRun(std::string_view text, std::size_t from, bool escapeSlash, bool stopBeyondASCII = false);

}  // namespace Tandry
