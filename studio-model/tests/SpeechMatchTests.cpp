/*
 * Covers cutting text into folded words that can be compared, and turning a growing guess of what
 * was said into words stamped with frames. HeardBuilder keeps its guess between calls, so the
 * order of the add calls in a test matters: each text is matched against the entries earlier calls
 * left, and the call returns the words that have just become stable.
 */
#include <gtest/gtest.h>

#include "VezuveVor/words/SpeechMatch.hpp"

namespace speech_match_tests {

using namespace VezuveVor;
using Words = std::vector<std::string>;

TEST(SpeechMatch, CutsTextIntoMatchWords) {
  struct Case {
    const char* text;
    const char* language;
    Words expected;
  };
  // Case, accents and character width are folded away and punctuation separates words. Dotted and
  // dotless Turkish i both end as a plain i, so the rows for Baştan agree whichever language is
  // passed.
  const Case cases[] = {
      {"Baştan alayım!", "tr", {"bastan", "alayim"}},
      {"Baştan alayım!", "en", {"bastan", "alayim"}},
      {"Baştan alayım!", "", {"bastan", "alayim"}},
      {"İstanbul'da", "tr", {"istanbul", "da"}},
      {"İstanbul'da", "en", {"istanbul", "da"}},
      {"ISTANBUL", "tr", {"istanbul"}},  // Turkish I is ı, then i
      {"e-mail", "en", {"e", "mail"}},
      {"Ｆｕｌｌ width, café 2024", "en", {"full", "width", "cafe", "2024"}},
      {"  ...  ", "en", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SpeechMatch::words(c.text, c.language), c.expected) << c.text;
}

TEST(SpeechMatch, TellsTheSameWordDespiteEndings) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // A shared start of four letters is enough when it is the whole shorter word (walk, walked), but
  // not when both words go on after it (walked, walking). Recorded and recording share six and
  // match; cat has just three. Numbers must be equal, and 2024a and 2024b differ despite four
  // shared characters.
  const Case cases[] = {
      {"2024", "2024", true},         {"2024", "2025", false},         {"2024a", "2024b", false},
      {"walk", "walked", true},       {"walks", "walked", false},      {"cat", "cats", false},
      {"recording", "records", true}, {"recorded", "recording", true}, {"walked", "walking", false},
      {"word", "word", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpeechMatch::same(c.a, c.b), c.same) << c.a << " " << c.b;
    // The answer must not depend on which word comes first.
    EXPECT_EQ(SpeechMatch::same(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

TEST(SpeechMatch, KeepsOnlyTellingWords) {
  // The list holds folded spellings, such as aslinda without its dotless i, because words are
  // folded before they are looked up.
  for (const char* word : {"aslinda", "her", "uzerine", "your"}) EXPECT_TRUE(SpeechMatch::common().contains(word));
  for (const char* word : {"the", "is", "ok", "yani", "really", ""}) EXPECT_FALSE(SpeechMatch::isTelling(word)) << word;
  for (const char* word : {"42", "2024", "podcast", "ünlü"}) EXPECT_TRUE(SpeechMatch::isTelling(word)) << word;
  // Entries may hold several words and punctuation, so they are cut first. Repeats stay in the
  // result: podcast appears twice.
  std::vector<HeardWord> heard{{"The podcast,", 0}, {"is 42 OK", 5}, {"podcast", 9}};
  EXPECT_EQ(SpeechMatch::tellingWords(heard, "en"), (Words{"podcast", "42", "podcast"}));
}

TEST(HeardBuilder, HandsOutStableWordsOnceWithTheirFirstFrame) {
  HeardBuilder builder;
  // The last word is held back, as the next guess may still change it; a word after it makes it
  // stable.
  EXPECT_EQ(builder.add("so I", 100, false), (std::vector<HeardWord>{{"so", 100}}));
  EXPECT_EQ(builder.add("so I think", 200, false), (std::vector<HeardWord>{{"I", 100}}));
  EXPECT_EQ(builder.add("so I think we", 300, false), (std::vector<HeardWord>{{"think", 200}}));
  ASSERT_EQ(builder.guess.size(), 4u);
  EXPECT_EQ(builder.guess.back(), (HeardBuilder::Guessed{{"we", 300}, false}));
}

TEST(HeardBuilder, ARevisionKeepsTheStampsOfWordsItKeeps) {
  HeardBuilder builder;
  builder.add("so", 50, false);
  builder.add("so I thing", 100, false);
  EXPECT_EQ(builder.add("so I think", 300, false), std::vector<HeardWord>{});
  EXPECT_EQ(builder.guess,
            (std::vector<HeardBuilder::Guessed>{{{"so", 50}, true}, {{"I", 100}, true}, {{"think", 300}, false}}));
}

TEST(HeardBuilder, AFinalResultHandsOutWhatWasHeardUpToItsFrame) {
  HeardBuilder builder;
  builder.add("one two", 100, false);             // one is handed out
  builder.add("one two three four", 300, false);  // two and three are handed out, four waits
  // Placed by hand behind words stamped 300, to show that a final result picks entries by their
  // stamp and not by their place in the list.
  builder.guess.push_back({{"five", 200}, false});
  // The text of a final result is not used. Up to frame 250 lie one, two and five; the first two
  // were handed out before, so just five is returned.
  EXPECT_EQ(builder.add("ignored", 250, true), (std::vector<HeardWord>{{"five", 200}}));
  EXPECT_EQ(builder.guess, (std::vector<HeardBuilder::Guessed>{{{"three", 300}, true}, {{"four", 300}, false}}));
  // A stamp equal to the final frame counts as heard. Three leaves as well, but was already handed
  // out.
  EXPECT_EQ(builder.add("", 300, true), (std::vector<HeardWord>{{"four", 300}}));
  EXPECT_TRUE(builder.guess.empty());
}

TEST(HeardBuilder, LooksAtMostFourEntriesAhead) {
  HeardBuilder builder;
  builder.add("a b c d e f", 10, false);
  // "f" is five entries ahead of the cursor and becomes a new entry; "b" is found one ahead.
  builder.add("f b x", 20, false);
  ASSERT_EQ(builder.guess.size(), 3u);
  EXPECT_EQ(builder.guess[0].word, (HeardWord{"f", 20}));
  EXPECT_EQ(builder.guess[1].word, (HeardWord{"b", 10}));
}

}  // namespace speech_match_tests
