/*
 * Fills a template in one pass from left to right, so a "{}" inside an inserted value stays plain
 * text.
 */
#include "tools/Texts.hpp"

namespace ostrel::tools::text {

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size() + 32);
  auto next = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && next != values.end()) {
      out += *next++;
      // Together with the loop's own step this passes both braces.
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace ostrel::tools::text
