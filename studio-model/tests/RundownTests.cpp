/*
 * Checks the written plan of an episode: its parts with their points and scripts, the takes
 * recorded for them, and the citations in their text. The early tests pin down the text rules for
 * blankness, lines and words, and later ones the facts drawn from whole parts and episodes. The
 * problem check reads parts, takes, marks and language together, and shares a set of ids with its
 * caller that it both reads and extends. Most tests are tables whose rows differ in one detail, so
 * a failing row points at one rule.
 */
#include "VezuveVor/base/Blank.hpp"
#include "VezuveVor/base/LanguageCode.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/show/PartTakes.hpp"
#include "Entities.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace rundown_tests {

using namespace VezuveVor;
using namespace VezuveVor::handmade;

namespace {

// Title and note are left empty here; the tests that need one assign it to the returned part.
Part part(const char* partId, std::vector<Point> points = {}, std::string script = {}) {
  return Part{id(partId), "", "", std::move(points), std::move(script)};
}

Point point(const char* pointId, std::string text = {}, std::string detail = {}) {
  return Point{id(pointId), std::move(text), std::move(detail), false};
}

// Only the id and the part differ between these takes. Source, track and times are fixed, so a
// test that depends on times has to build its takes another way.
Take take(const char* takeId, std::optional<EntityID> inPart) {
  return Take{id(takeId), id("s_1"), id("t_1"), 0, 0, 48000, std::move(inPart)};
}

// This is the base for the problem rows. The row named "empty" shows that it has no problems
// itself, so whatever another row reports comes from that row's change.
Episode emptyEpisode() { return Episode::init(id("e_1"), "Title", 0, {}); }

}  // namespace

TEST(Blank, WhiteSpaceAndLineBreaksOnly) {
  struct Case {
    std::string text;
    bool blank;
  };
  // Empty text counts as blank, and one visible character is enough to make a text not blank,
  // whatever surrounds it. The no-break space and the Unicode line and paragraph separators count
  // as white space too, so a check for ASCII spaces alone would fail here.
  for (const auto& [text, blank] : std::vector<Case>{{"", true},
                                                     {" ", true},
                                                     {" \t\r\n\v\f", true},
                                                     {"\u00A0\u2003\u2028\u2029\u0085", true},
                                                     {"\r\n", true},
                                                     {" a ", false},
                                                     {"\u200B", false},  // zero width space is not White_Space
                                                     {" \u0301", true},  // a space with a mark is judged on the space
                                                     {"é", false},
                                                     {"\u3000x", false}}) {
    EXPECT_EQ(isBlank(text), blank) << text;
  }
}

TEST(Rundown, ScriptLinesAndWords) {
  struct Case {
    std::string script;
    std::vector<std::string> lines;
    std::int64_t words;
  };
  for (const auto& [script, lines, words] :
       std::vector<Case>{{"", {}, 0},
                         {"First line.\n   \n\t\tSecond line.", {"First line.", "Second line."}, 4},
                         {"  \n \r\n ", {}, 0},
                         {"a\r\nb\u2028c\u0085d", {"a", "b", "c", "d"}, 4},
                         {"\u00A0 padded \u3000", {"padded"}, 1},
                         {"one  two\u00A0three", {"one  two\u00A0three"}, 3}}) {
    Part p = part("p_1", {}, script);
    EXPECT_EQ(p.scriptLines(), lines) << script;
    EXPECT_EQ(p.scriptWords(), words) << script;
  }
}

TEST(Rundown, FactsOfPartsAndPoints) {
  // A point is written only if its text is not blank, but it is empty only if text and detail are
  // both blank. This one is neither written nor empty, which the parts below make use of.
  Point detailOnly = point("o_1", " ", "a note [2]");
  EXPECT_FALSE(detailOnly.isWritten());
  EXPECT_FALSE(detailOnly.isEmpty());
  EXPECT_TRUE(point("o_2", "\n", " ").isEmpty());
  EXPECT_TRUE(point("o_3", "Say it").isWritten());

  Part onlyDetail = part("p_1", {detailOnly});
  // Only written points count for a part, so a lone detail leaves it without points and still
  // blank. It is not script-only either, because that needs a script.
  EXPECT_FALSE(onlyDetail.hasPoints());
  EXPECT_TRUE(onlyDetail.isBlank());
  EXPECT_FALSE(onlyDetail.isScriptOnly());

  Part scripted = part("p_2", {detailOnly}, "A line.");
  // The unwritten point does not stop the part from being script-only, while the written one in
  // p_4 below does.
  EXPECT_TRUE(scripted.isScriptOnly());
  EXPECT_FALSE(scripted.isBlank());

  Part titled = part("p_3");
  titled.title = "Intro";
  EXPECT_FALSE(titled.isBlank());

  Part withPoint = part("p_4", {point("o_4", "Point")}, "A line.");
  EXPECT_TRUE(withPoint.hasPoints());
  EXPECT_FALSE(withPoint.isScriptOnly());

  Rundown rundown{{titled, withPoint}};
  // The lookup returns a pointer that is null for an unknown id, so this must stop the test before
  // the next line dereferences it.
  ASSERT_NE(rundown.part(id("p_4")), nullptr);
  EXPECT_EQ(rundown.part(id("p_4"))->points.size(), 1u);
  EXPECT_EQ(rundown.part(id("p_9")), nullptr);
}

TEST(Rundown, TakesInAPart) {
  Episode e = emptyEpisode();
  // The matching takes keep the order they have in the episode, even with others between them. A
  // take without a part, such as k_2, belongs to no part's list.
  e.takes = {take("k_1", id("p_1")), take("k_2", std::nullopt), take("k_3", id("p_2")), take("k_4", id("p_1"))};
  auto found = takesIn(e, id("p_1"));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, id("k_1"));
  EXPECT_EQ(found[1].id, id("k_4"));
  EXPECT_TRUE(takesIn(e, id("p_9")).empty());
}

TEST(Rundown, APartsRecordedLengthCountsTakesRecordedTogetherOnce) {
  // The take helper fixes its times, so this one also sets the source, start, from and to that the
  // overlaps depend on.
  auto placed = [](const char* takeId, const char* source, std::int64_t start, std::int64_t from, std::int64_t to,
                   const char* part) {
    return Take{id(takeId), id(source), id("t_1"), start, from, to, id(part)};
  };
  const std::int64_t take = 113 * 48000;  // 1:53
  Episode e = emptyEpisode();
  e.takes = {// One take from two microphones, side by side.
             placed("k_a", "s_a", 0, 0, take, "p_1"), placed("k_b", "s_b", 0, 0, take, "p_1"),
             // A second take after it, trimmed at its start, and one of another part.
             placed("k_c", "s_c", take, 4800, 48000, "p_1"), placed("k_d", "s_d", 0, 0, 96000, "p_2"),
             // A take of one source reaching past another's end.
             placed("k_e", "s_e", 0, 0, 1000, "p_3"), placed("k_f", "s_f", 500, 0, 1000, "p_3")};
  // The length is the time covered by the part's takes, not the sum of their lengths. The two
  // microphones cover the same 5424000 frames and count once; the trimmed take adds 48000 - 4800 =
  // 43200, for 5467200 in all.
  EXPECT_EQ(recordedLength(e, id("p_1")), take + 48000 - 4800);
  EXPECT_EQ(recordedLength(e, id("p_2")), 96000);
  // The spans 0 to 1000 and 500 to 1500 overlap by 500 frames, so the result is 1500 and not 2000.
  EXPECT_EQ(recordedLength(e, id("p_3")), 1500);
  EXPECT_EQ(recordedLength(e, id("p_9")), 0);
}

TEST(Rundown, LanguageCodes) {
  struct Case {
    const char* text;
    bool code;
  };
  // A code begins with two or three lowercase letters, and each part after a hyphen has two to
  // eight letters or digits in either case. Hence "en-abcdefgh" passes with eight, while nine
  // letters or the single "u" fail. The row "é" matters because it takes two bytes in UTF-8, so a
  // check of length alone would let it through.
  for (auto [text, code] : std::vector<Case>{{"en", true},
                                             {"pt-BR", true},
                                             {"en-us", true},
                                             {"zh-Hant-TW", true},
                                             {"es-419", true},
                                             {"fil", true},
                                             {"en-abcdefgh", true},
                                             {"EN", false},
                                             {"e", false},
                                             {"engl", false},
                                             {"en_US", false},
                                             {"en-", false},
                                             {"-en", false},
                                             {"é", false},
                                             {"", false},
                                             {"en--us", false},
                                             {"en-abcdefghi", false},
                                             {"en-u", false}}) {
    EXPECT_EQ(isLanguageCode(text), code) << text;
  }
}

Mark mark(const char* markId, std::int64_t at) { return Mark{id(markId), Mark::Kind::marker, at}; }

TEST(Rundown, Problems) {
  using Problems = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<void(Episode&)> change;
    // Ids already used elsewhere in the episode, handed to the check so that a part with the same
    // id is reported.
    std::unordered_set<EntityID> taken;
    Problems problems;
  };
  for (const auto& [name, change, taken, problems] : std::vector<Case>{
           {"empty", [](Episode&) {}, {}, {}},
           {"part id used by another element",
            [](Episode& e) { e.rundown.parts = {part("s_1")}; },
            {id("s_1")},
            {"s_1 used twice"}},
           {"two parts with one id",
            [](Episode& e) {
              e.rundown.parts = {part("p_1"), part("p_1")};
            },
            {},
            {"p_1 used twice"}},
           {"point with its own part's id",
            [](Episode& e) { e.rundown.parts = {part("p_1", {point("p_1")})}; },
            {},
            {"p_1 used twice"}},
           {"takes in missing parts",
            [](Episode& e) {
              e.rundown.parts = {part("p_1")};
              // A take without a part is fine, and so is one in a part that exists; only k_3 names
              // a part that is not there.
              e.takes = {take("k_1", std::nullopt), take("k_2", id("p_1")), take("k_3", id("p_gone"))};
            },
            {},
            {"k_3 is in a missing part"}},
           {"equal marks are in order",
            [](Episode& e) {
              e.marks = {mark("m_1", 5), mark("m_2", 5)};
            },
            {},
            {}},
           {"marks before the episode and out of order",
            [](Episode& e) {
              // Each mark is compared with the one just before it, not with the highest so far:
              // m_3 at 3 follows -5 and passes, although m_1 stands at 10.
              e.marks = {mark("m_1", 10), mark("m_2", -5), mark("m_3", 3)};
            },
            {},
            {"m_2 is before the episode", "m_2 is out of order"}},
           {"one mark with all three problems",
            [](Episode& e) {
              e.marks = {mark("m_1", 10), mark("m_1", -1)};
            },
            {},
            {"m_1 used twice", "m_1 is before the episode", "m_1 is out of order"}},
           {"language en-US passes", [](Episode& e) { e.language = "en-US"; }, {}, {}},
           {"language EN", [](Episode& e) { e.language = "EN"; }, {}, {"language EN"}},
           {"language en_", [](Episode& e) { e.language = "en_"; }, {}, {"language en_"}},
           {"language en-abcdefghi", [](Episode& e) { e.language = "en-abcdefghi"; }, {}, {"language en-abcdefghi"}},
           {"order: ids, takes, marks, language",
            [](Episode& e) {
              e.rundown.parts = {part("p_1"), part("p_1")};
              e.takes = {take("k_1", id("p_2"))};
              e.marks = {mark("m_1", -1)};
              e.language = "X";
            },
            {},
            {"p_1 used twice", "k_1 is in a missing part", "m_1 is before the episode", "language X"}}}) {
    Episode e = emptyEpisode();
    change(e);
    // The check adds to the set it is given, and the row is const, so it works on a copy.
    auto ids = taken;
    EXPECT_EQ(e.rundownProblems(ids), problems) << name;
  }
}

TEST(Rundown, ProblemsAddEveryIdToTheSet) {
  Episode e = emptyEpisode();
  e.rundown.parts = {part("p_1", {point("o_1")})};
  e.marks = {Mark{id("m_1"), Mark::Kind::retake, 0}};
  std::unordered_set<EntityID> ids{id("t_1")};
  EXPECT_TRUE(e.rundownProblems(ids).empty());
  // The set keeps what it held and gains the ids of parts, of the points inside them and of marks,
  // so a caller can pass the same set on to further checks.
  EXPECT_EQ(ids, (std::unordered_set<EntityID>{id("t_1"), id("p_1"), id("o_1"), id("m_1")}));
}

TEST(Rundown, CitationsInAText) {
  using Set = std::set<std::int64_t>;
  struct Case {
    std::string text;
    Set cited;
  };
  // A bracket is split at commas, its pieces are trimmed, and empty pieces are skipped. A piece
  // with anything but digits, even a sign, voids the whole bracket, so "[1, x]" cites nothing. A
  // number too large for 64 bits is only left out itself, so the 4 beside it still counts. In "[x
  // [5]" the later opening bracket starts afresh and gives 5.
  for (const auto& [text, cited] : std::vector<Case>{{"[2]", {2}},
                                                     {"as [2, 5] say", {2, 5}},
                                                     {"[ 2 ,5 ]", {2, 5}},
                                                     {"[1,,2]", {1, 2}},
                                                     {"[\t7\u00A0]", {7}},
                                                     {"[]", {}},
                                                     {"[ ]", {}},
                                                     {"[a]", {}},
                                                     {"[1a]", {}},
                                                     {"[-1]", {}},
                                                     {"[+1]", {}},
                                                     {"[1, x]", {}},
                                                     {"[[3]]", {3}},
                                                     {"[3][4]", {3, 4}},
                                                     {"ends in [2", {}},
                                                     {"[12345678901234567890]", {}},
                                                     {"[12345678901234567890, 4]", {4}},
                                                     {"[2] and [2]", {2}},
                                                     {"[x [5]", {5}},
                                                     {"[9223372036854775807]", {9223372036854775807}}}) {
    EXPECT_EQ(Rundown::citations(text), cited) << text;
  }
}

TEST(Rundown, CitationsOfTheWholeRundown) {
  Part first = part("p_1", {point("o_1", "says [1]", "detail [2]")}, "");
  Part second = part("p_2", {}, "script [7]");
  second.title = "title [9]";
  second.note = "note [3]";
  // Point text, detail, note and script are searched, but titles are not: the 9 in the second
  // part's title is missing from the result.
  EXPECT_EQ((Rundown{{first, second}}).citations(), (std::set<std::int64_t>{1, 2, 3, 7}));
  EXPECT_TRUE(Rundown{}.citations().empty());
}

}  // namespace rundown_tests
