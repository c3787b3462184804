/*
 * Checks how spans become moments made of whole words and how a moment's edges move by words.
 * Requests to make a moment are compared in edited frames, after the cuts, while the moments and
 * word bounds that come back are in raw frames. A request that no word can satisfy, or a trim that
 * would change nothing, gives an empty result.
 */
#include <gtest/gtest.h>

#include "VezuveVor/words/ProducerReading.hpp"
#include "WordsFixtures.hpp"
#include "WordsPrinting.hpp"

namespace moments_from_words_tests {

using namespace VezuveVor;
using namespace VezuveVor::fixtures;

namespace {

// Differs from what the reading itself creates in background, captions and sizes, so a trim that
// rebuilt the moment with defaults would be noticed.
Moment wideClip(std::int64_t start, std::int64_t end) {
  return Moment{id("v_1"),           start, end, "Clip", 80, true, Moment::Behind::photo, Moment::Captions::line,
                {Moment::Size::wide}};
}

}  // namespace

TEST(MomentsFromWords, HeardWordsAreWordsWhoseMiddleIsKept) {
  std::vector<Transcript::Word> words{word("a", 0, 1000), sound("cough", 2000, 3000), word("b", 4000, 6000),
                                      word("c", 7000, 8000)};
  // The cut holds b's middle (5000) but not its start: b is not heard.
  ProducerReading r = oneTakeReading(words, {Cut{4500, 5500}});
  // The cough is a sound and not a word, so it has no bounds. The bounds are raw frames: in edited
  // ones "c" would start at 6000, after the 1000 frames cut.
  EXPECT_EQ(r.wordBounds(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1000}, {7000, 8000}}));
}

TEST(MomentsFromWords, MakesAMomentOfTheWholeWordsInASpan) {
  ProducerReading r = oneTakeReading(spaced({"one", "two", "three", "four"}));  // 0, 14400, 28800, 43200; 9600 long
  // "one" starts before 5000 and "four" ends after 40000, so the moment shrinks to "two" and
  // "three".
  auto moment = r.moment(5000, 40000, "Best", 90);
  ASSERT_TRUE(moment);
  EXPECT_EQ(moment->start, 14400);
  EXPECT_EQ(moment->end, 38400);
  EXPECT_EQ(moment->title, "Best");
  EXPECT_EQ(moment->score, 90);
  EXPECT_TRUE(moment->picked);
  EXPECT_EQ(moment->behind, Moment::Behind::cover);
  EXPECT_EQ(moment->captions, Moment::Captions::word);
  EXPECT_EQ(moment->sizes,
            (std::vector<Moment::Size>{Moment::Size::vertical, Moment::Size::square, Moment::Size::wide}));
  EXPECT_TRUE(moment->id.value.starts_with("v_"));
  // This span clips both words it touches: "two" starts at 14400, before 15000, and "three" ends
  // at 38400, after 38000.
  EXPECT_EQ(r.moment(15000, 38000, "None", std::nullopt), std::nullopt);
}

TEST(MomentsFromWords, ComparesEditedPositionsButStoresRawOnes) {
  ProducerReading r = oneTakeReading({word("gone", 48000, 96000), word("after", 144000, 150000)}, {Cut{48000, 96000}});
  // "after" is heard at edited 96000.
  auto moment = r.moment(96000, 102000, "", std::nullopt);
  ASSERT_TRUE(moment);
  EXPECT_EQ(moment->start, 144000);
  EXPECT_EQ(moment->end, 150000);
}

TEST(MomentsFromWords, TrimsByWholeWords) {
  ProducerReading r = oneTakeReading(spaced({"one", "two", "three", "four"}));  // 0, 14400, 28800, 43200; 9600 long
  struct Case {
    const char* name;
    Moment moment;
    std::int64_t start;
    std::int64_t end;
    std::optional<std::pair<std::int64_t, std::int64_t>> expected;
  };
  // The two numbers move the first and the last word by whole words, counted from the words lying
  // fully inside the moment. A move beyond the words there are, or one that leaves the last word
  // before the first, is refused and not clamped. The huge count makes sure that adding it to a
  // word's index cannot overflow into a valid one.
  const Case cases[] = {
      {"earlier than the first word", wideClip(0, 9600), -1, 0, std::nullopt},
      {"the last word before the first", wideClip(14400, 24000), 0, -1, std::nullopt},
      {"snapping edges between words", wideClip(10000, 40000), 0, 0, std::pair{14400, 38400}},
      {"already on word bounds", wideClip(14400, 38400), 0, 0, std::nullopt},
      {"one word out at both ends", wideClip(14400, 38400), -1, 1, std::pair{0, 52800}},
      {"past the last word", wideClip(14400, 38400), 0, 2, std::nullopt},
      {"a huge count", wideClip(14400, 38400), std::numeric_limits<std::int64_t>::min(), 0, std::nullopt},
      {"no word inside", wideClip(10000, 12000), 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    auto trimmed = r.trimmed(c.moment, c.start, c.end);
    if (!c.expected) {
      EXPECT_EQ(trimmed, std::nullopt) << c.name;
      continue;
    }
    ASSERT_TRUE(trimmed) << c.name;
    // Comparing with a copy in which just the two edges differ shows that the trim keeps every
    // other field, the id included.
    Moment expected = c.moment;
    expected.start = c.expected->first;
    expected.end = c.expected->second;
    EXPECT_EQ(*trimmed, expected) << c.name;
  }
  EXPECT_EQ(oneTakeReading({}).trimmed(wideClip(0, 10), 0, 0), std::nullopt);
}

}  // namespace moments_from_words_tests
