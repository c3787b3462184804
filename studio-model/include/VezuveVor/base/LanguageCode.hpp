#pragma once
#include <string_view>

namespace VezuveVor {

// A language tag: a 2- or 3-letter lower-case subtag, then any number of 2- to 8-character
// ASCII letter-or-digit subtags, separated by "-".
bool isLanguageCode(std::string_view text);

}  // namespace VezuveVor
