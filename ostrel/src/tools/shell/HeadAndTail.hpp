#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::util {

// The text unchanged when it has at most limit characters (Unicode scalar values); otherwise
// its first limit/2 characters, a line that counts the characters left out, and its last
// limit/2 characters.
std::string head_and_tail(std::string_view text, std::size_t limit);

}  // namespace ostrel::util
