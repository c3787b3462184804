/*
 * Checks the time order of spoken words and the cuts and sentences found through it. The timeline
 * sorts word indices by start and keeps the inverse mapping, so callers may speak of a word by its
 * index or by its position in time. cutOrder and cutSpanning take positions, while cut takes word
 * indices and must first make sure that they are neighbours in time.
 */
#include <gtest/gtest.h>

#include "VezuveVor/words/SpokenTimeline.hpp"
#include "WordsFixtures.hpp"
#include "WordsPrinting.hpp"

namespace spoken_timeline_tests {

using namespace VezuveVor;
using namespace VezuveVor::fixtures;

namespace {

// Uses the start as source frame too and keeps track and speaker fixed, so cases differ just in
// times, take and text.
SpokenWord at(std::int64_t start, std::int64_t end, std::string take = "k_1", std::string text = "w") {
  return SpokenWord{id(take), id("t_1"), std::move(text), Transcript::Word::Kind::word, 0, start, end, start};
}

}  // namespace

TEST(SpokenTimeline, IndexesWordsByStart) {
  SpokenTimeline timeline({at(500, 900), at(0, 1000), at(500, 600), at(100, 200)});
  // Words 0 and 2 both start at 500 and keep their given order.
  EXPECT_EQ(timeline.order, (std::vector<std::size_t>{1, 3, 0, 2}));
  EXPECT_EQ(timeline.position, (std::vector<std::size_t>{2, 0, 3, 1}));
  // Holds the latest end among the words before each position, not the end of the previous one:
  // the word from 0 to 1000 still covers the later positions.
  EXPECT_EQ(timeline.endBefore, (std::vector<std::int64_t>{0, 1000, 1000, 1000}));
}

TEST(SpokenTimeline, CutsCleanlyHalfwayIntoTheGaps) {
  struct Case {
    const char* name;
    std::vector<SpokenWord> words;
    ClosedRange positions;
    std::optional<Cut> clean;
    std::optional<Cut> spanning;
  };
  const std::vector<SpokenWord> three{at(0, 9600), at(14400, 24000), at(33600, 43200)};
  // The middle word is cut at (9600 + 14400) / 2 = 12000 and (24000 + 33600) / 2 = 28800. Where
  // neighbours overlap there is no gap to halve, and the cut keeps the word's own edge. Too much
  // overlap or a second take makes the clean cut fail, while the spanning cut still gives a range.
  const Case cases[] = {
      {"middle word", three, {1, 1}, Cut{12000, 28800}, Cut{12000, 28800}},
      {"first word", three, {0, 0}, Cut{0, 12000}, Cut{0, 12000}},
      {"last word has no margin after", three, {2, 2}, Cut{28800, 43200}, Cut{28800, 43200}},
      {"all words", three, {0, 2}, Cut{0, 43200}, Cut{0, 43200}},
      {"an overlap of 2400 frames is allowed",
       {at(0, 12000), at(9600, 20000)},
       {1, 1},
       Cut{9600, 20000},
       Cut{9600, 20000}},
      {"an overlap of 2401 frames is not", {at(0, 12001), at(9600, 20000)}, {1, 1}, std::nullopt, Cut{9600, 20000}},
      {"the following word may start 2400 frames early",
       {at(0, 12000), at(9600, 20000)},
       {0, 0},
       Cut{0, 12000},
       Cut{0, 12000}},
      {"but not 2401", {at(0, 12001), at(9600, 20000)}, {0, 0}, std::nullopt, Cut{0, 12001}},
      {"two takes", {at(0, 9600, "k_1"), at(14400, 24000, "k_2")}, {0, 1}, std::nullopt, Cut{0, 24000}},
      {"odd sums are halved toward zero",
       {at(0, 9601), at(14400, 24000)},
       {1, 1},
       Cut{12000, 24000},
       Cut{12000, 24000}},
      {"an empty stretch gives none", {at(0, 0)}, {0, 0}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SpokenTimeline timeline(c.words);
    EXPECT_EQ(timeline.cutOrder(c.positions), c.clean) << c.name;
    EXPECT_EQ(timeline.cutSpanning(c.positions), c.spanning) << c.name;
  }
}

TEST(SpokenTimeline, CutsWordIndicesOnlyWhenConsecutiveInTime) {
  // Index 1 (another track) lies in time between indices 0 and 2.
  SpokenTimeline timeline({at(0, 9600), at(14400, 24000, "k_2"), at(33600, 43200)});
  EXPECT_EQ(timeline.cut(ClosedRange{0, 0}), (Cut{0, 12000}));
  EXPECT_EQ(timeline.cut(ClosedRange{2, 2}), (Cut{28800, 43200}));
  // Indices 0 and 1 take positions 2 and 0 in time, with index 2 between them, so they cannot be
  // cut as a pair.
  SpokenTimeline shuffled({at(33600, 43200), at(0, 9600), at(14400, 24000, "k_2")});
  EXPECT_EQ(shuffled.cut(ClosedRange{0, 1}), std::nullopt);
  EXPECT_EQ(shuffled.cut(ClosedRange{1, 2}), std::nullopt);  // consecutive, but two takes
}

TEST(SpokenTimeline, FindsTheSentenceBeforeAPosition) {
  struct Case {
    const char* name;
    std::vector<SpokenWord> words;
    std::int64_t before;
    std::optional<ClosedRange> expected;
  };
  // The search starts at the last word that starts before the given frame, so a word starting
  // exactly at 100 is not found for 100. A word still being spoken counts: at 45 the word from 40
  // to 50 is included. Silence splits from 48000 frames on, as 10 to 48010 shows.
  const Case cases[] = {
      {"no words", {}, 100, std::nullopt},
      {"before the first word", {at(100, 200)}, 100, std::nullopt},
      {"just after the first word's start", {at(100, 200), at(300, 400)}, 101, ClosedRange{0, 0}},
      {"back to a full stop", {at(0, 10, "k_1", "Done."), at(20, 30), at(40, 50)}, 1000, ClosedRange{1, 2}},
      {"back to a second of silence", {at(0, 10), at(48010, 48020), at(48030, 48040)}, 1000000, ClosedRange{1, 2}},
      {"just under a second", {at(0, 10), at(48009, 48020)}, 1000000, ClosedRange{0, 1}},
      {"back to another take", {at(0, 10, "k_0"), at(20, 30), at(40, 50)}, 45, ClosedRange{1, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(SpokenTimeline(c.words).sentence(c.before), c.expected) << c.name;
}

}  // namespace spoken_timeline_tests
