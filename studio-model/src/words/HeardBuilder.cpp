/*
 * Turns successive guesses at running speech into words to hand out: an unsettled text replaces
 * the guess and yields words up to its last but one, while a settled call ignores the text and
 * releases whatever is timed at or before its end.
 */
#include "VezuveVor/words/SpeechMatch.hpp"
#include "VezuveVor/base/Text.hpp"

namespace VezuveVor {
namespace {

constexpr std::size_t lookAhead = 4;  // entries of the old guess tried for each word of a revision

}  // namespace

std::vector<HeardWord> HeardBuilder::add(std::string_view text, std::int64_t to, bool settled) {
  std::vector<HeardWord> out;
  if (settled) {
    std::vector<Guessed> later;
    for (Guessed& entry : guess) {
      if (entry.word.at <= to) {
        if (!entry.given) out.push_back(entry.word);
      } else {
        later.push_back(std::move(entry));
      }
    }
    guess = std::move(later);
    return out;
  }

  std::vector<Guessed> revised;
  std::size_t c = 0;
  for (std::string_view word : Text::splitWhiteSpace(text)) {
    bool kept = false;
    // A match keeps the entry's first time and its given flag, so a word already handed out isn't
    // handed out again. With c = 2, entries 2 to 5 are tried.
    for (std::size_t j = c; j < guess.size() && j < c + lookAhead; ++j) {
      if (guess[j].word.text == word) {
        revised.push_back(guess[j]);
        c = j + 1;
        kept = true;
        break;
      }
    }
    if (!kept) revised.push_back(Guessed{HeardWord{std::string(word), to}, false});
  }
  // The last word is held back, since the next revision may still change it.
  for (std::size_t i = 0; i + 1 < revised.size(); ++i) {
    if (!revised[i].given) {
      revised[i].given = true;
      out.push_back(revised[i].word);
    }
  }
  guess = std::move(revised);
  return out;
}

}  // namespace VezuveVor
