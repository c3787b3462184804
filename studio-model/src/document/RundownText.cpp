/*
 * Tells line breaks and blanks apart, and trims blanks from a text one grapheme at a time, judging
 * each by its first scalar.
 */
#include "document/RundownText.hpp"

#include <unicode/uchar.h>

#include "VezuveVor/base/Text.hpp"

namespace VezuveVor::rundownText {

bool isLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool isSpaceOrTab(char32_t c) { return c == 0x09 || u_charType(UChar32(c)) == U_SPACE_SEPARATOR; }

std::string_view trimSpacesAndTabs(std::string_view text) {
  auto characters = Text::graphemes(text);
  std::size_t first = 0;
  std::size_t last = characters.size();
  while (first < last && isSpaceOrTab(Text::firstScalar(characters[first]))) ++first;
  while (last > first && isSpaceOrTab(Text::firstScalar(characters[last - 1]))) --last;
  // An empty or all-blank text ends here; going on would index characters past its end.
  if (first == last) return {};
  // The result is a view from the first kept grapheme through the last, so nothing is copied and
  // the caller's text must outlive it.
  const char* begin = characters[first].data();
  const char* end = characters[last - 1].data() + characters[last - 1].size();
  return std::string_view(begin, std::size_t(end - begin));
}

}  // namespace VezuveVor::rundownText
