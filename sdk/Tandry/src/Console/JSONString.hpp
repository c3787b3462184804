#pragma once

#include <string>
#include <string_view>

namespace Tandry {

// Appends the text as a JSON string: quotes, backslashes and control characters escaped, "/" as
// "\/" when asked, everything else as it is.
void appendJSONString(std::string& out, std::string_view text, bool escapeSlash);

}  // namespace Tandry
