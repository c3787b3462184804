#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace VezuveVor {

// One word as the live recogniser gave it, with the frame at which it was first heard.
struct HeardWord {
  std::string text;
  std::int64_t at = 0;
  bool operator==(const HeardWord&) const = default;
};

// How heard words are compared with written text.
namespace SpeechMatch {

// The match words of a text: lower-cased by the language's rules ("" means "en"), without
// diacritics or width forms, dotless ı as i, split at every character that is neither a letter
// nor a number.
std::vector<std::string> words(std::string_view text, std::string_view language);
// Whether two match words count as the same despite the recogniser's endings.
bool same(std::string_view a, std::string_view b);
// A match word that can identify something: all figures, or 3 characters or more and not common.
bool isTelling(std::string_view word);
// The telling match words of the heard words, in order, repeats included.
std::vector<std::string> tellingWords(std::span<const HeardWord> heard, std::string_view language);
// Frequent words that never identify anything (Turkish without diacritics, then English).
const std::unordered_set<std::string_view>& common();

}  // namespace SpeechMatch

// Turns the live recogniser's revisions into heard words, each handed out once.
struct HeardBuilder {
  struct Guessed {
    HeardWord word;
    bool given = false;
    bool operator==(const Guessed&) const = default;
  };

  std::vector<Guessed> guess;

  // The words newly handed out by this result, in spoken order.
  std::vector<HeardWord> add(std::string_view text, std::int64_t to, bool settled);
};

}  // namespace VezuveVor
