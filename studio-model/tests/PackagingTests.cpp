/*
 * Checks the packaging of an episode and the excerpts taken from it. The first three tests run
 * tables of cases through isWritten() and chapters(), comparing chapters by way of listed(), which
 * turns them into plain pairs. The last two pass a whole episode to excerpt() and look at the cuts
 * and clips of the result. Both of these ask problems() first, so a fixture that breaks the
 * episode rules stops the test before the excerpt is judged.
 */
#include <gtest/gtest.h>

#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/show/Excerpt.hpp"
#include "WordsFixtures.hpp"
#include "WordsPrinting.hpp"

namespace packaging_tests {

using namespace VezuveVor;
using namespace VezuveVor::fixtures;

namespace {

Part part(const char* name, const char* title) { return Part{id(name), title, "", {}, ""}; }

// The take lies at `start` on the time line and plays 48000 frames of the source, beginning at
// `from`. A null `partName` leaves the take outside any rundown part.
Take takeIn(const char* name, std::int64_t start, std::int64_t from, const char* partName) {
  Take made = take(name, "s_a", "t_a", start, from, from + 48000);
  if (partName) made.part = id(partName);
  return made;
}

// Position and title are all the chapter tests compare; pairs bring their own equality, so a whole
// list can be checked at once.
std::vector<std::pair<std::int64_t, std::string>> listed(const std::vector<Chapter>& chapters) {
  std::vector<std::pair<std::int64_t, std::string>> out;
  for (const auto& chapter : chapters) out.emplace_back(chapter.at, chapter.title);
  return out;
}

}  // namespace

// Titles, notes and chapters count as writing, while looks and a photo do not. Notes made of white
// space alone count as blank, the no-break space included, yet a chapter with an empty title at 0
// is enough.
TEST(Packaging, TellsWhetherItWasWritten) {
  struct Case {
    const char* name;
    Packaging packaging;
    bool written;
  };
  CoverLook look{"midnight", "serif", std::nullopt};
  const Case cases[] = {
      {"empty", Packaging{}, false},
      {"only looks and a photo", Packaging{{}, "", {}, look, {look}, "media/photo.jpg"}, false},
      {"blank notes", Packaging{{}, " \n\t\u00A0", {}, std::nullopt, {}, std::nullopt}, false},
      {"a title", Packaging{{"Title"}, "", {}, std::nullopt, {}, std::nullopt}, true},
      {"notes", Packaging{{}, " Notes", {}, std::nullopt, {}, std::nullopt}, true},
      {"a chapter", Packaging{{}, "", {Chapter{0, ""}}, std::nullopt, {}, std::nullopt}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.packaging.isWritten(), c.written) << c.name;
}

// Stored positions are sorted, carried over to the time line left after the cuts, and the first
// chapter is pulled to 0. With 48000 to 96000 cut out, a chapter at 72000 has lost its own frame
// and lands on the join at 48000. Of B and C, both at 100, the one stored first stays.
TEST(Packaging, ChaptersComeFromTheStoredListOnTheEditedTimeLine) {
  struct Case {
    const char* name;
    std::vector<Chapter> stored;
    std::vector<Cut> cuts;
    std::vector<std::pair<std::int64_t, std::string>> expected;
  };
  const Case cases[] = {
      {"a single chapter begins at 0", {{9600, "Only"}}, {}, {{0, "Only"}}},
      {"sorted by position", {{96000, "B"}, {48000, "A"}}, {}, {{0, "A"}, {96000, "B"}}},
      {"a chapter inside a cut moves to the cut", {{0, "A"}, {72000, "B"}}, {{48000, 96000}}, {{0, "A"}, {48000, "B"}}},
      {"the first of two at one position survives", {{5, "A"}, {100, "B"}, {100, "C"}}, {}, {{0, "A"}, {100, "B"}}},
  };
  for (const Case& c : cases) {
    // The take belongs to part p_1, so the rundown could yield a chapter too; a result titled
    // "Ignored" would show that the stored list was passed over.
    Episode e = episode({track("t_a")}, {takeIn("k_1", 0, 0, "p_1")});
    e.rundown.parts = {part("p_1", "Ignored")};  // stored chapters win outright
    e.packaging.chapters = c.stored;
    e.cuts = c.cuts;
    EXPECT_EQ(listed(e.chapters()), c.expected) << c.name;
  }
}

// With no stored chapters, each part that has takes gives one chapter at its earliest take,
// whatever the order of the takes. Talk has takes at 500000 and 300000 and so begins at 300000.
// Chapters follow the time line, not the rundown, and the first moves to 0. The rundown's order
// decides only between parts at the same position. When no take names a part the list stays empty,
// without even a chapter at 0.
TEST(Packaging, ChaptersComeFromRundownPartsWithTakes) {
  struct Case {
    const char* name;
    std::vector<Part> parts;
    std::vector<Take> takes;
    std::vector<std::pair<std::int64_t, std::string>> expected;
  };
  const Case cases[] = {
      {"no takes in any part", {part("p_1", "Intro")}, {takeIn("k_1", 0, 0, nullptr)}, {}},
      {"the earliest take of a part",
       {part("p_1", "Intro"), part("p_2", "Talk")},
       {takeIn("k_3", 500000, 0, "p_2"), takeIn("k_1", 100000, 20000, "p_1"), takeIn("k_2", 110000, 0, "p_1"),
        takeIn("k_4", 300000, 0, "p_2")},
       {{0, "Intro"}, {300000, "Talk"}}},
      {"a later part whose takes come first",
       {part("p_1", "Late"), part("p_2", "Early")},
       {takeIn("k_1", 500000, 0, "p_1"), takeIn("k_2", 100000, 0, "p_2")},
       {{0, "Early"}, {500000, "Late"}}},
      {"two parts at one position give the first in the rundown",
       {part("p_1", "One"), part("p_2", "Two")},
       {takeIn("k_2", 100000, 0, "p_2"), takeIn("k_1", 100000, 0, "p_1")},
       {{0, "One"}}},
      {"a part without takes gives nothing",
       {part("p_1", "Empty"), part("p_2", "Full")},
       {takeIn("k_1", 100000, 0, "p_2")},
       {{0, "Full"}}},
  };
  for (const Case& c : cases) {
    Episode e = episode({track("t_a")}, c.takes);
    e.rundown.parts = c.parts;
    EXPECT_EQ(listed(e.chapters()), c.expected) << c.name;
  }
}

TEST(Packaging, AClipOfTheEpisodePlaysOnlyItsSpan) {
  Episode e = episode({track("t_a"), track("t_m", Track::Kind::music)}, {take("k_1", "s_a", "t_a", 0, 0, 960000)});
  e.sources = {Source{id("s_a"), Source::Kind::recording, "media/a.caf", 1, 960000, "Mic", std::nullopt}};
  e.sound = std::nullopt;
  // The message after the assertion is evaluated only when it fails, so front() is not called on
  // an empty list.
  ASSERT_TRUE(e.problems().empty()) << e.problems().front();
  auto clipped = excerpt(e, RawRange{96000, 192000});
  ASSERT_TRUE(clipped) << clipped.error().text;
  // The excerpt keeps the episode's own time line and cuts away what lies outside the span: one
  // cut before it and one from its end up to timeLimit.
  EXPECT_EQ(clipped->cuts, (std::vector<Cut>{{0, 96000}, {192000, timeLimit}}));
  auto fromStart = excerpt(e, RawRange{0, 192000});
  ASSERT_TRUE(fromStart);
  // A span from 0 has nothing before it, so no empty leading cut is added.
  EXPECT_EQ(fromStart->cuts, (std::vector<Cut>{{192000, timeLimit}}));
  EXPECT_EQ(fromStart->clips, e.clips);
}

TEST(Packaging, AClipOfTheEpisodeLeavesOutClipsPinnedToItsStartAndEnd) {
  Episode e = episode({track("t_a"), track("t_m", Track::Kind::music)}, {take("k_1", "s_a", "t_a", 0, 0, 960000)});
  e.sources = {Source{id("s_a"), Source::Kind::recording, "media/a.caf", 1, 960000, "Mic", std::nullopt},
               Source{id("s_m"), Source::Kind::library, "media/m.caf", 2, 96000, "Jingle", std::nullopt}};
  e.sound = std::nullopt;
  // The clips differ in name and anchor alone, so whatever is dropped below is dropped because of
  // its anchor.
  auto clip = [&](const char* name, Anchor anchor) {
    return Clip{id(name), id("s_m"),    id("t_m"),    0, 96000, std::move(anchor), std::nullopt,
                false,    std::nullopt, std::nullopt, 0, {},    Fade::none,        Fade::none,
                0};
  };
  // The raw anchor at 100000 and the voice anchor at 200000 both fall inside the span of 96000 to
  // 480000. The other two hang on the episode's start and end, which an excerpt does not share.
  e.clips = {clip("c_start", Anchor::start(0)), clip("c_raw", Anchor::raw(100000, 0)), clip("c_end", Anchor::end(0)),
             clip("c_voice", Anchor::voice(id("k_1"), 200000, std::nullopt, 0))};
  ASSERT_TRUE(e.problems().empty()) << e.problems().front();
  auto clipped = excerpt(e, RawRange{96000, 480000});
  ASSERT_TRUE(clipped) << clipped.error().text;
  // The names are gathered in the order of the result, so the check also shows that the remaining
  // clips keep their order although c_end stood between them.
  std::vector<std::string> kept;
  for (const auto& c : clipped->clips) kept.push_back(c.id.value);
  EXPECT_EQ(kept, (std::vector<std::string>{"c_raw", "c_voice"}));
  EXPECT_EQ(clipped->cuts, (std::vector<Cut>{{0, 96000}, {480000, timeLimit}}));
  // A span reaching the time limit leaves an empty cut, which the rules refuse.
  auto refused = excerpt(e, RawRange{0, timeLimit});
  ASSERT_FALSE(refused);
}

}  // namespace packaging_tests
