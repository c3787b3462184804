/*
 * Measures a rehearsed speech: how many words it has, which filler phrase recurs most, and how
 * fast it was spoken. The constructor splits the text with wordsOf, counts every phrase of
 * crutches() against the result and stores what it finds. wordsPerMinute then works from the
 * stored word count and length alone.
 */
#include "VezuveVor/words/RehearsalReading.hpp"

#include <cmath>

#include "VezuveVor/time/Frames.hpp"
#include "VezuveVor/base/Text.hpp"

namespace VezuveVor {
namespace {

constexpr std::int64_t fewestWords = 10;
// Lengths are counted in frames, so this is ten seconds.
constexpr std::int64_t shortest = 10 * framesPerSecond;

bool counts(char32_t c) { return Text::isLetter(c) || Text::isMark(c) || c == U'\'' || c == U'\u2019'; }

}  // namespace

const std::vector<std::string_view>& RehearsalReading::crutches() {
  static const std::vector<std::string_view> all{"basically", "actually", "literally", "honestly", "you know",
                                                 "i mean",    "kind of",  "sort of",   "yani",     "şey",
                                                 "işte",      "hani",     "aslında",   "falan"};
  return all;
}

std::vector<std::string> RehearsalReading::wordsOf(std::string_view text) {
  std::u32string lowered;
  // Lowercasing İ can leave an i followed by a combining dot above; without the dot the word
  // equals one spelled with a plain i.
  for (char32_t c : Text::scalars(Text::lower(text)))
    if (c != U'\u0307') lowered.push_back(c);
  std::string plain;
  for (char32_t c : lowered) Text::append(plain, c);
  std::vector<std::string> out;
  for (std::string_view token : Text::splitWhiteSpace(plain)) {
    std::string kept;
    for (char32_t c : Text::scalars(token))
      if (counts(c)) Text::append(kept, c);
    if (!kept.empty()) out.push_back(std::move(kept));
  }
  return out;
}

RehearsalReading::RehearsalReading(std::string_view said, std::int64_t length) : length(length) {
  std::vector<std::string> all = wordsOf(said);
  words = std::int64_t(all.size());
  std::int64_t best = 0;
  std::string_view chosen;
  for (std::string_view phrase : crutches()) {
    auto parts = Text::splitWhiteSpace(phrase);
    std::int64_t count = 0;
    // Adding on the left instead of subtracting on the right keeps the unsigned bound from
    // wrapping when fewer words were said than the phrase has.
    for (std::size_t p = 0; p + parts.size() <= all.size(); ++p) {
      bool begins = true;
      for (std::size_t i = 0; i < parts.size() && begins; ++i) begins = all[p + i] == parts[i];
      if (begins) ++count;
    }
    // Strictly greater, so of equally frequent phrases the one listed first wins.
    if (count > best) {
      best = count;
      chosen = phrase;
    }
  }
  if (best >= habit) {
    crutch = std::string(chosen);
    crutchCount = best;
  }
}

std::optional<std::int64_t> RehearsalReading::wordsPerMinute() const {
  if (words < fewestWords || length < shortest) return std::nullopt;
  // For example, 25 words in ten seconds give 25 * 60 / 10 = 150.
  double pace = double(words) * 60.0 * double(framesPerSecond) / double(length);
  return std::llround(pace);  // at most six times the words: always in range
}

}  // namespace VezuveVor
