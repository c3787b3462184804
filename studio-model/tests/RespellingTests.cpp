/*
 * Checks how respelling rules replace misheard words in a transcript. A word is split into outer
 * punctuation and a core, the core is folded so that spelling variants compare equal, and a run of
 * matching words is replaced by the rule's written text. The first tests cover splitting and
 * folding on their own, the last one the whole path through Transcript::respelled.
 */
#include <gtest/gtest.h>

#include "VezuveVor/words/Respelling.hpp"
#include "VezuveVor/words/Transcript.hpp"
#include "WordsPrinting.hpp"

namespace respelling_tests {

using namespace VezuveVor;
using Kind = Transcript::Word::Kind;
using Word = Transcript::Word;

// Only punctuation at the edges is split off; an apostrophe or hyphen between letters stays in the
// core. Text made of punctuation alone goes entirely to the lead and leaves the core empty.
TEST(Respelling, SplitsAWordIntoLeadCoreAndTrail) {
  struct Case {
    const char* text;
    const char* lead;
    const char* core;
    const char* trail;
  };
  const Case cases[] = {
      {"“Jon", "“", "Jon", ""},
      {"Smith,”", "", "Smith", ",”"},
      {"(don't!)", "(", "don't", "!)"},
      {"Ana-María.", "", "Ana-María", "."},
      {"...", "...", "", ""},
      {"", "", "", ""},
      {"«٣٤»", "«", "٣٤", "»"},              // other digits count as numbers
      {"e\xCC\x81!", "", "e\xCC\x81", "!"},  // a combining accent stays with its letter
  };
  for (const Case& c : cases) {
    auto parts = Respelling::core(c.text);
    EXPECT_EQ(parts.lead, c.lead) << c.text;
    EXPECT_EQ(parts.core, c.core) << c.text;
    EXPECT_EQ(parts.trail, c.trail) << c.text;
  }
}

// Folding removes case, accents and character width, and maps dotted and dotless i to the same
// letter. It does not unify apostrophes: the straight and the curly one stay different.
TEST(Respelling, FoldsCaseDiacriticsAndWidth) {
  struct Case {
    const char* text;
    const char* folded;
  };
  const Case cases[] = {
      {"JOSÉ", "jose"},         {"José", "jose"},         {"Ｊｏｓｅ", "jose"}, {"İstanbul", "istanbul"},
      {"ıstanbul", "istanbul"}, {"ISTANBUL", "istanbul"}, {"Şişli", "sisli"},   {"Ğ", "g"},
      {"don't", "don't"},       {"Don’t", "don’t"},       {"ｶﾞ", "カ"},
  };
  for (const Case& c : cases) EXPECT_EQ(Respelling::fold(c.text), c.folded) << c.text;
  // A rule's heard text is split at white space, then each piece is reduced to its folded core.
  // The "..." has no core and disappears, so it does not count as a word to match.
  EXPECT_EQ((Respelling{"Dr. Ana-María\tRuiz! ...", "x"}.words()),
            (std::vector<std::string>{"dr", "ana-maria", "ruiz"}));
}

// A rule matches only consecutive words of one speaker, with no sound in between. Rules with more
// heard words go first, so "ann lee" wins over "ann" although it is listed later; among equals the
// first listed wins. Output is not matched again: "a b c" becomes "b c", and the rule for "b c"
// leaves it alone.
TEST(Respelling, RewritesMatchedWordsKeepingTheOuterPunctuation) {
  struct Case {
    const char* name;
    std::vector<Respelling> rules;
    std::vector<Word> words;
    std::vector<Word> expected;
  };
  // The blanks around the written text are trimmed before use. The merged word takes the lead and
  // start of the first word and the trail and end of the last, so 10 to 20 and 30 to 40 become 10
  // to 40.
  const std::vector<Respelling> jon{{"jon smith", "  Jonn Smyth "}};
  const Case cases[] = {
      {"two words become one",
       jon,
       {{"“Jon", 10, 20, Kind::word, 0}, {"Smith,”", 30, 40, Kind::word, 0}, {"said", 50, 60, Kind::word, 0}},
       {{"“Jonn Smyth,”", 10, 40, Kind::word, 0}, {"said", 50, 60, Kind::word, 0}}},
      {"different speakers do not match",
       jon,
       {{"Jon", 10, 20, Kind::word, 0}, {"Smith", 30, 40, Kind::word, 1}},
       {{"Jon", 10, 20, Kind::word, 0}, {"Smith", 30, 40, Kind::word, 1}}},
      {"a sound between breaks the match",
       jon,
       {{"Jon", 10, 20, Kind::word, 0}, {"cough", 20, 25, Kind::sound, 0}, {"Smith", 30, 40, Kind::word, 0}},
       {{"Jon", 10, 20, Kind::word, 0}, {"cough", 20, 25, Kind::sound, 0}, {"Smith", 30, 40, Kind::word, 0}}},
      {"diacritics, case and width do not matter",
       {{"jose", "Josè"}, {"istanbul", "İSTANBUL"}},
       {{"JOSÉ", 0, 1, Kind::word, 0},
        {"José.", 1, 2, Kind::word, 0},
        {"Ｊｏｓｅ", 2, 3, Kind::word, 0},
        {"İstanbul", 3, 4, Kind::word, 0},
        {"ıstanbul", 4, 5, Kind::word, 0}},
       {{"Josè", 0, 1, Kind::word, 0},
        {"Josè.", 1, 2, Kind::word, 0},
        {"Josè", 2, 3, Kind::word, 0},
        {"İSTANBUL", 3, 4, Kind::word, 0},
        {"İSTANBUL", 4, 5, Kind::word, 0}}},
      {"more heard words first",
       {{"ann", "Anne"}, {"ann lee", "Ann Leigh"}},
       {{"Ann", 0, 1, Kind::word, 2}, {"Lee", 1, 2, Kind::word, 2}, {"ann", 2, 3, Kind::word, 2}},
       {{"Ann Leigh", 0, 2, Kind::word, 2}, {"Anne", 2, 3, Kind::word, 2}}},
      {"the first of equal rules applies",
       {{"ann", "Anne"}, {"Ann!", "Ana"}},
       {{"ann", 0, 1, Kind::word, 0}},
       {{"Anne", 0, 1, Kind::word, 0}}},
      {"rules of punctuation or blank written text do nothing",
       {{"...", "Dots"}, {"ann", " \n "}},
       {{"...", 0, 1, Kind::word, 0}, {"ann", 1, 2, Kind::word, 0}},
       {{"...", 0, 1, Kind::word, 0}, {"ann", 1, 2, Kind::word, 0}}},
      {"an apostrophe must match as written",
       {{"don't", "DO NOT"}},
       {{"Don't.", 0, 1, Kind::word, 0}, {"dont", 1, 2, Kind::word, 0}, {"Don’t", 2, 3, Kind::word, 0}},
       {{"DO NOT.", 0, 1, Kind::word, 0}, {"dont", 1, 2, Kind::word, 0}, {"Don’t", 2, 3, Kind::word, 0}}},
      {"replaced words are not matched again",
       {{"a b", "b"}, {"b c", "X"}},
       {{"a", 0, 1, Kind::word, 0}, {"b", 1, 2, Kind::word, 0}, {"c", 2, 3, Kind::word, 0}},
       {{"b", 0, 2, Kind::word, 0}, {"c", 2, 3, Kind::word, 0}}},
      {"no rules", {}, {{"ann", 0, 1, Kind::word, 0}}, {{"ann", 0, 1, Kind::word, 0}}},
  };
  for (const Case& c : cases) {
    Transcript transcript("en", c.words);
    // The result is a separate transcript that keeps the language and holds the rewritten words.
    Transcript out = transcript.respelled(c.rules);
    EXPECT_EQ(out.words, c.expected) << c.name;
    EXPECT_EQ(out.language, "en");
  }
}

}  // namespace respelling_tests
