#pragma once
#include <string_view>

namespace VezuveVor {

// Whether a text is empty or holds only white space and line breaks, each character judged on
// its first Unicode scalar. Every check of whether a field was filled in uses it.
bool isBlank(std::string_view text);

}  // namespace VezuveVor
