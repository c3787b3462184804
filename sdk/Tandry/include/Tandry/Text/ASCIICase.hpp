#pragma once

#include <string>
#include <string_view>

namespace Tandry {

// Case in the ASCII range only, as header names, schemes and host names compare.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string lowercased(std::string_view text);

}  // namespace Tandry
