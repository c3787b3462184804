/*
 * Names the kinds of transcript word and checks a transcript, describing each rule it breaks; an
 * empty list means none.
 */
#include "VezuveVor/words/Transcript.hpp"

#include "VezuveVor/time/Frames.hpp"
#include "VezuveVor/base/RuleTexts.hpp"

namespace VezuveVor {

const char* name(Transcript::Word::Kind kind) { return kind == Transcript::Word::Kind::sound ? "sound" : "word"; }

std::vector<std::string> Transcript::problems() const {
  std::vector<std::string> found;
  if (format != currentFormat) found.push_back(std::string(ruleTexts::transcriptFormat) + std::to_string(format));
  std::int64_t previous = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word& word = words[i];
    // Starts may repeat but not go back, and a word may have no length. Words may overlap, since
    // only starts are compared.
    if (word.start < previous || word.start < 0 || word.end < word.start || word.end > timeLimit)
      found.push_back(std::string(ruleTexts::transcriptWord) + std::to_string(i) +
                      std::string(ruleTexts::transcriptAt) + std::to_string(word.start) +
                      std::string(ruleTexts::transcriptUpTo) + std::to_string(word.end));
    if (word.speaker < 0)
      found.push_back(std::string(ruleTexts::transcriptWord) + std::to_string(i) +
                      std::string(ruleTexts::transcriptSpeaker) + std::to_string(word.speaker));
    // Updated even after a faulty word: with starts 100, 900 and 200 it is the third that is
    // reported.
    previous = word.start;
  }
  return found;
}

}  // namespace VezuveVor
