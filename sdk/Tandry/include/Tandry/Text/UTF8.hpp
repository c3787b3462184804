#pragma once

#include <string>
#include <string_view>

namespace Tandry {

// The bytes as UTF-8 text, every ill-formed sequence replaced by U+FFFD (one for each maximal
// ill-formed part, as Unicode recommends).
std::string decodedUTF8(std::string_view bytes);
// Whether the bytes are well-formed UTF-8 throughout.
bool isUTF8(std::string_view bytes);
// Whether every byte is ASCII (so the bytes are already well-formed UTF-8).
bool isASCII(std::string_view bytes);

}  // namespace Tandry
