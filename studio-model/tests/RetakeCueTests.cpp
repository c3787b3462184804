/*
 * Checks how spoken retake cues are found, first as phrases at the start of a run of plain words,
 * then by a listener that takes heard words with frames and answers with the frame where a cue
 * began. The listener keeps unfinished words between calls, so within a test the order of the hear
 * calls matters.
 */
#include <gtest/gtest.h>

#include "VezuveVor/words/RetakeCue.hpp"

namespace retake_cue_tests {

using namespace VezuveVor;
using Words = std::vector<std::string>;

TEST(RetakeCue, FindsTheLongestPhraseARunBeginsWith) {
  EXPECT_EQ(RetakeCue::phrases().size(), 22u);
  EXPECT_EQ(RetakeCue::longest(), 5u);
  struct Case {
    Words run;
    std::size_t length;
  };
  // Lengths count words and 0 means no phrase: the first run has six words but gives 5, as the
  // trailing "and" lies outside the phrase.
  const Case cases[] = {
      {{"let", "me", "start", "that", "over", "and"}, 5},
      {{"let", "me", "start", "over"}, 4},
      {{"let", "me"}, 0},
      {{"let", "me", "try", "again"}, 4},
      {{"bastan", "alayim", "simdi"}, 2},
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RetakeCue::length(c.run), c.length);
}

TEST(RetakeListener, ReportsWhereACueBegan) {
  RetakeListener listener("en");
  const char* words[] = {"let", "me", "try", "that", "again"};
  for (int i = 0; i < 4; ++i) {
    std::vector<HeardWord> heard{{words[i], 100 * i}};
    EXPECT_EQ(listener.hear(heard), std::nullopt) << words[i];
  }
  std::vector<HeardWord> last{{"again", 400}};
  // The answer is the frame of "let", 0, and not the 400 of "again". A held 0 is a cue, while
  // nullopt means none.
  EXPECT_EQ(listener.hear(last), 0);
  EXPECT_TRUE(listener.recent.empty());
}

TEST(RetakeListener, RecognisesCuesWhateverTheirCaseAndDiacritics) {
  struct Case {
    std::vector<HeardWord> heard;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {{{"So, let me try again.", 10}}, 10},
      {{{"Let me try that again!", 20}}, 20},  // whole, though "let me try" is no phrase of its own
      {{{"Baştan", 5}, {"alayım", 6}}, 5},
      {{{"let me redo that", 1}, {"let me redo that", 2}}, 2},  // the last cue counts
      {{{"let me think", 1}}, std::nullopt},
  };
  // A new listener for each row keeps the words of one row from joining those of the next.
  for (const Case& c : cases) EXPECT_EQ(RetakeListener("tr").hear(c.heard), c.expected) << c.heard.front().text;
}

TEST(RetakeListener, ACueSplitAcrossCallsKeepsItsFirstFrame) {
  RetakeListener listener("en");
  std::vector<HeardWord> first{{"let me start", 1000}};
  std::vector<HeardWord> second{{"over", 2000}};
  EXPECT_EQ(listener.hear(first), std::nullopt);
  EXPECT_EQ(listener.hear(second), 1000);
  // The words of one cue never complete a second.
  std::vector<HeardWord> more{{"over", 3000}};
  EXPECT_EQ(listener.hear(more), std::nullopt);
}

}  // namespace retake_cue_tests
