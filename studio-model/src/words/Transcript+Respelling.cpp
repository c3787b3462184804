/*
 * Makes a copy of a transcript in which runs of words matching a rule are replaced by the rule's
 * written form. Rules and words are compared folded and without surrounding punctuation, and each
 * run found becomes a single word.
 */
#include <algorithm>

#include "VezuveVor/words/Respelling.hpp"
#include "VezuveVor/base/Text.hpp"
#include "VezuveVor/words/Transcript.hpp"

namespace VezuveVor {

Transcript Transcript::respelled(std::span<const Respelling> rules) const {
  struct Rule {
    std::vector<std::string> heard;
    std::string written;
  };
  std::vector<Rule> prepared;
  for (const Respelling& rule : rules) {
    Rule made{rule.words(), std::string(Text::trimWhiteSpace(rule.written))};
    // A rule with nothing heard would match everywhere and never move k forward.
    if (made.heard.empty() || made.written.empty()) continue;
    prepared.push_back(std::move(made));
  }
  if (prepared.empty()) return *this;
  // Longer rules are tried first, so a short one cannot take the beginning of a longer phrase.
  // Equally long rules keep their given order.
  std::ranges::stable_sort(prepared, std::ranges::greater{}, [](const Rule& rule) { return rule.heard.size(); });

  std::vector<std::string> forms;
  forms.reserve(words.size());
  for (const Word& word : words) forms.push_back(Respelling::fold(Respelling::core(word.text).core));

  auto matches = [&](const Rule& rule, std::size_t k) {
    std::size_t m = rule.heard.size();
    if (k + m > words.size()) return false;
    for (std::size_t i = 0; i < m; ++i) {
      const Word& word = words[k + i];
      // A match may not include sounds or cross from one speaker to another.
      if (word.kind != Word::Kind::word || word.speaker != words[k].speaker || forms[k + i] != rule.heard[i])
        return false;
    }
    return true;
  };

  Transcript out = *this;
  out.words.clear();
  for (std::size_t k = 0; k < words.size();) {
    const Rule* found = nullptr;
    for (const Rule& rule : prepared) {
      if (matches(rule, k)) {
        found = &rule;
        break;
      }
    }
    if (!found) {
      out.words.push_back(words[k]);
      ++k;
      continue;
    }
    const Word& first = words[k];
    const Word& last = words[k + found->heard.size() - 1];
    // Punctuation around the run survives: (new york), written as New York, becomes (New York).
    std::string text(Respelling::core(first.text).lead);
    text += found->written;
    text += Respelling::core(last.text).trail;
    out.words.push_back(Word{std::move(text), first.start, last.end, Word::Kind::word, first.speaker});
    // Matching reads the original words, so replaced text is not matched again.
    k += found->heard.size();
  }
  return out;
}

}  // namespace VezuveVor
