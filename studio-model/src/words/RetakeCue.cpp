/*
 * Recognises phrases with which a speaker announces another attempt, in Turkish and English. The
 * phrase table is split into words once, and length() gives the size of the longest phrase that
 * opens a run of words. RetakeListener::hear feeds it the latest words, which it keeps between
 * calls, so a phrase may be spread over several calls.
 */
#include "VezuveVor/words/RetakeCue.hpp"

#include "VezuveVor/base/Text.hpp"

namespace VezuveVor::RetakeCue {

const std::vector<std::vector<std::string>>& phrases() {
  // The texts are written without Turkish marks or a dotless ı because they are compared exactly
  // with what SpeechMatch::words produces.
  static const std::vector<std::vector<std::string>> all = [] {
    const char* texts[] = {
        "bir daha deneyeyim",     "bir daha deniyorum",   "tekrar deneyeyim",       "tekrar deniyorum",
        "yeniden deneyeyim",      "bir daha alayim",      "bir daha aliyorum",      "tekrar alayim",
        "tekrar aliyorum",        "yeniden alayim",       "bastan alayim",          "bastan aliyorum",
        "bastan baslayayim",      "bastan basliyorum",    "let me try that again",  "let me try again",
        "let me try it again",    "let me do that again", "let me take that again", "let me start over",
        "let me start that over", "let me redo that",
    };
    std::vector<std::vector<std::string>> made;
    for (const char* text : texts) {
      std::vector<std::string> words;
      for (std::string_view word : Text::splitWhiteSpace(text)) words.emplace_back(word);
      made.push_back(std::move(words));
    }
    return made;
  }();
  return all;
}

std::size_t longest() {
  static const std::size_t value = [] {
    std::size_t most = 0;
    for (const auto& phrase : phrases()) most = std::max(most, phrase.size());
    return most;
  }();
  return value;
}

namespace {

template <class Word>
std::size_t lengthOf(std::span<const Word> run) {
  std::size_t best = 0;
  for (const auto& phrase : phrases()) {
    // A phrase longer than the run cannot match, and skipping it keeps run[i] within bounds below.
    if (phrase.size() > run.size()) continue;
    bool matches = true;
    for (std::size_t i = 0; i < phrase.size() && matches; ++i) matches = std::string_view(run[i]) == phrase[i];
    if (matches) best = std::max(best, phrase.size());
  }
  return best;
}

}  // namespace

std::size_t length(std::span<const std::string> run) { return lengthOf(run); }
std::size_t length(std::span<const std::string_view> run) { return lengthOf(run); }

}  // namespace VezuveVor::RetakeCue

namespace VezuveVor {

std::optional<std::int64_t> RetakeListener::hear(std::span<const HeardWord> heard) {
  std::optional<std::int64_t> result;
  const std::size_t most = RetakeCue::longest();
  std::vector<std::string_view> tail;
  for (const HeardWord& word : heard) {
    for (std::string& match : SpeechMatch::words(word.text, language)) {
      recent.push_back(Recent{std::move(match), word.at});
      // No phrase is longer than this window of five words, so older ones can be dropped.
      if (recent.size() > most) recent.erase(recent.begin());
      for (std::size_t length = 1; length <= recent.size(); ++length) {
        tail.clear();
        for (std::size_t i = recent.size() - length; i < recent.size(); ++i) tail.push_back(recent[i].word);
        // length() matches from the start of the tail; requiring the whole tail means the phrase
        // ends exactly at the word just heard.
        if (RetakeCue::length(tail) == length) {
          // The time reported is that of the phrase's first word, and a later phrase in the same
          // call replaces it. Clearing the window keeps these words from counting towards another
          // phrase.
          result = recent[recent.size() - length].at;
          recent.clear();
          break;
        }
      }
    }
  }
  return result;
}

}  // namespace VezuveVor
