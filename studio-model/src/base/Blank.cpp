#include "VezuveVor/base/Blank.hpp"

#include "VezuveVor/base/Text.hpp"

namespace VezuveVor {

bool isBlank(std::string_view text) {
  bool ascii = true;
  for (unsigned char c : text) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
    // The ASCII White_Space characters: tab to carriage return, and space.
    if (!(c == ' ' || (c >= 0x09 && c <= 0x0D))) return false;
  }
  if (ascii) return true;
  for (std::string_view character : Text::graphemes(text))
    if (!Text::isWhiteSpace(Text::firstScalar(character))) return false;
  return true;
}

}  // namespace VezuveVor
