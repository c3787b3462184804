#include "VezuveVor/words/Respelling.hpp"

#include "VezuveVor/base/Text.hpp"

namespace VezuveVor {

Respelling::Parts Respelling::core(std::string_view text) {
  auto characters = Text::graphemes(text);
  std::size_t first = characters.size();
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (Text::isLetterOrNumber(characters[i])) {
      first = i;
      break;
    }
  }
  if (first == characters.size()) return {text, {}, {}};
  std::size_t last = first;
  for (std::size_t i = characters.size(); i-- > first;) {
    if (Text::isLetterOrNumber(characters[i])) {
      last = i;
      break;
    }
  }
  std::size_t begin = std::size_t(characters[first].data() - text.data());
  std::size_t end = std::size_t(characters[last].data() - text.data()) + characters[last].size();
  return {text.substr(0, begin), text.substr(begin, end - begin), text.substr(end)};
}

std::string Respelling::fold(std::string_view text) {
  // Dotted and dotless i of Turkish fold to a plain i before the locale-free folding, which
  // would otherwise keep ı apart and turn İ into i with a combining dot.
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "\xC4\xB1") == 0 || text.compare(i, 2, "\xC4\xB0") == 0) {
      plain += 'i';
      i += 2;
    } else {
      plain += text[i++];
    }
  }
  return Text::fold(plain);
}

std::vector<std::string> Respelling::words() const {
  std::vector<std::string> out;
  for (std::string_view part : Text::splitWhiteSpace(heard)) {
    std::string folded = fold(core(part).core);
    if (!folded.empty()) out.push_back(std::move(folded));
  }
  return out;
}

}  // namespace VezuveVor
