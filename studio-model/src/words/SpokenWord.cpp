/*
 * Decides whether a word's text closes a sentence, judging by the last character left once quotes
 * and brackets are trimmed.
 */
#include "VezuveVor/words/SpokenWord.hpp"

#include "VezuveVor/base/Text.hpp"

namespace VezuveVor {
namespace {

bool isClosing(char32_t c) {
  return c == U'"' || c == U'\'' || c == U'\u201D' || c == U'\u2019' || c == U'\u00BB' || c == U')' || c == U']';
}

}  // namespace

bool SpokenWord::endsSentence(std::string_view text) {
  // Punctuation may stand inside a quotation: for yes.") the trimmed text ends with the full stop.
  std::string_view core = Text::trim(text, &isClosing);
  // Also keeps core.size() - 1 below from wrapping.
  if (core.empty()) return false;
  // The last scalar: step back over continuation bytes.
  std::size_t at = core.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(core[at]) & 0xC0) == 0x80) --at;
  char32_t last = Text::firstScalar(core.substr(at));
  return last == U'.' || last == U'?' || last == U'!' || last == U'\u2026';
}

}  // namespace VezuveVor
