/*
 * Checks the captions of a moment, from choosing its words to the SubRip text. Words come either
 * from a plain timed list or from a reading of an episode with its cuts; they are then grouped
 * into pages, and the pages drive what is shown at a frame and the blocks of the captions file.
 * Word and page times count from the start of the moment, while the file's stamps add the moment's
 * edited start to them. The last test hands the text to ffmpeg and ffprobe and is skipped where
 * they are not installed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "VezuveVor/words/MomentWords.hpp"
#include "WordsFixtures.hpp"
#include "WordsPrinting.hpp"

namespace moment_words_tests {

using namespace VezuveVor;
using namespace VezuveVor::fixtures;

namespace {

// Builds a moment for tests that depend on its range alone; the other fields are fillers.
Moment over(std::int64_t start, std::int64_t end) {
  return Moment{id("v_1"),
                start,
                end,
                "",
                std::nullopt,
                true,
                Moment::Behind::cover,
                Moment::Captions::word,
                {Moment::Size::vertical}};
}

// Starts a word every step frames and lets it last half a step, so with the default two words lie
// at 0 to 500 and 1000 to 1500 and never touch.
std::vector<TimedWord> timed(std::vector<std::string> texts, std::int64_t step = 1000) {
  std::vector<TimedWord> out;
  std::int64_t at = 0;
  for (auto& text : texts) {
    out.push_back(TimedWord{std::move(text), at, at + step / 2});
    at += step;
  }
  return out;
}

std::vector<std::size_t> pageSizes(const MomentWords& words) {
  std::vector<std::size_t> out;
  for (const auto& page : words.pages) out.push_back(page.words.size());
  return out;
}

}  // namespace

TEST(MomentWords, BreaksCaptionPages) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::size_t> sizes;
  };
  const std::string ten(10, 'x'), forty(40, 'y');
  // A word counts its characters plus one for the space, and a page closes after the word that
  // takes it past 33. In the first row the count runs 11, 22, 33, 44, so the fourth word closes
  // the page and "ab" starts the next. In the accent row the first word counts 32; counted in
  // bytes it would be 34 and would have closed the page before "b".
  const Case cases[] = {
      {"past 33 characters", {ten, ten, ten, ten, "ab"}, {4, 1}},
      {"seven words at most", {"a", "b", "c", "d", "e", "f", "g", "h"}, {7, 1}},
      {"a full stop closes a page", {"Hi.", "there"}, {1, 1}},
      {"a long word joins the page it closes", {"a", forty, "b"}, {2, 1}},
      {"a long word that begins a page stands alone", {forty, "b"}, {1, 1}},
      {"characters are user-perceived", {"e\xCC\x81" + std::string(30, 'e'), "b"}, {2}},  // 31 + 1, then 2 + 1
      {"no words", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(pageSizes(MomentWords(timed(c.texts), 100000)), c.sizes) << c.name;
}

TEST(MomentWords, TimesPagesFromTheirFirstWords) {
  std::vector<TimedWord> words{{"One.", 5000, 6000}, {"Two.", 12000, 13000}, {"Three.", 30000, 31000}};
  MomentWords made(words, 40000);
  // The first page is up from frame 0, before its word is spoken at 5000. A page stays until the
  // next one's first word, and the last stays until the given length of 40000.
  EXPECT_EQ(made.pages,
            (std::vector<MomentWords::Page>{{{0, 1}, 0, 12000}, {{1, 2}, 12000, 30000}, {{2, 3}, 30000, 40000}}));
  EXPECT_EQ(made.shown(-1), std::nullopt);
  // The pair is the page and how many of its words have begun. A word counts from its own first
  // frame, as 5000 shows, and past the end the last page stays up.
  EXPECT_EQ(made.shown(0), (MomentWords::Shown{0, 0}));
  EXPECT_EQ(made.shown(5000), (MomentWords::Shown{0, 1}));
  EXPECT_EQ(made.shown(30000), (MomentWords::Shown{2, 1}));
  EXPECT_EQ(made.shown(999999), (MomentWords::Shown{2, 1}));
  EXPECT_EQ(MomentWords({}, 10).shown(5), std::nullopt);
}

TEST(MomentWords, TimedWordsStayWithinTheRecording) {
  std::vector<TimedWord> words{{"late", 900, 1200}, {"later", 1500, 1600}, {"early", 0, 10}};
  MomentWords made(words, 1000);
  // Times are clamped to the length of 1000: "late" is cut short and "later" shrinks to an empty
  // span but keeps its place. The words stay in the order given, although "early" comes first in
  // time.
  EXPECT_EQ(made.words, (std::vector<MomentWords::Word>{
                            {"late", 900, 1000, false}, {"later", 1000, 1000, false}, {"early", 0, 10, false}}));
  EXPECT_EQ(made.raw, (RawRange{0, 1000}));
  EXPECT_EQ(made.editedStart, 0);
  // A timed word is taken whole: a closing quote after the full stop hides the sentence end.
  std::vector<TimedWord> quoted{{"said.”", 0, 10}, {"Then", 20, 30}};
  EXPECT_FALSE(MomentWords(quoted, 100).words[0].endsSentence);
  EXPECT_EQ(pageSizes(MomentWords(quoted, 100)), (std::vector<std::size_t>{2}));
}

TEST(MomentWords, OpensAndClosesWithTheHookAndTheLastWords) {
  std::vector<std::string> long20(20, "w");
  MomentWords twenty(timed(long20), 100000);
  // The hook stops after 14 words or at the end of a sentence, whichever comes first, as "So
  // good." shows below. The closing text takes up to the last six words and runs across sentence
  // ends.
  EXPECT_EQ(twenty.hook(), "w w w w w w w w w w w w w w");
  EXPECT_EQ(twenty.last(), "w w w w w w");
  MomentWords short4(timed({"So", "good.", "Really", "now"}), 100000);
  EXPECT_EQ(short4.hook(), "So good.");
  EXPECT_EQ(short4.last(), "So good. Really now");
  EXPECT_EQ(MomentWords({}, 0).hook(), "");
}

TEST(MomentWords, ReadsAMomentWithLeadInAndTail) {
  // Words: a 0-9600, b 12000-21600, c 26400-36000, d 55200-60000 (raw and edited alike).
  ProducerReading r =
      oneTakeReading({word("a", 0, 9600), word("b", 12000, 21600), word("c.”", 26400, 36000), word("d", 55200, 60000)});
  // The span starts after "a" has ended and ends before "d" begins, so the whole words inside it
  // are "b" and the one after it.
  auto made = MomentWords::of(over(11000, 40000), r);
  ASSERT_TRUE(made);
  // The lead-in stops at a's end (2400 before b), the tail takes its full 19200 before d.
  EXPECT_EQ(made->raw, (RawRange{9600, 55200}));
  EXPECT_EQ(made->editedStart, 9600);
  EXPECT_EQ(made->length, 45600);
  // Times are relative to the edited start of 9600, so "b" at 12000 is found at 2400. Unlike in a
  // plain timed list, the full stop before a closing quote does end the sentence here.
  EXPECT_EQ(made->words, (std::vector<MomentWords::Word>{{"b", 2400, 12000, false}, {"c.”", 16800, 26400, true}}));
  // A moment holding no whole word gives none.
  EXPECT_EQ(MomentWords::of(over(13000, 30000), r), std::nullopt);
}

TEST(MomentWords, TheLeadInNeverReachesBeforeTheStart) {
  ProducerReading r = oneTakeReading({word("a", 3000, 9600), word("b", 14400, 20000)});
  auto made = MomentWords::of(over(0, 10000), r);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->raw, (RawRange{0, 14400}));  // the tail stops at b, 4800 after a
  EXPECT_EQ(made->words.front().start, 3000);
}

TEST(MomentWords, MapsWordsThroughCuts) {
  ProducerReading r =
      oneTakeReading({word("a", 0, 9600), word("gone", 20000, 30000), word("b", 40000, 49600)}, {Cut{15000, 35000}});
  auto all = MomentWords::heardIn(r);
  ASSERT_TRUE(all);
  // The raw range stays in raw frames and spans the cut, while word times and the length are in
  // edited frames. The cut removes 20000 frames, so "b" moves from 40000 to 20000 and "gone"
  // disappears.
  EXPECT_EQ(all->raw, (RawRange{0, 49600 + MomentWords::tail}));
  EXPECT_EQ(all->words, (std::vector<MomentWords::Word>{{"a", 0, 9600, false}, {"b", 20000, 29600, false}}));
  EXPECT_EQ(all->length, 29600 + MomentWords::tail);
  // A reading without words has no captions to give, which differs from an empty result.
  EXPECT_EQ(MomentWords::heardIn(oneTakeReading({})), std::nullopt);
}

TEST(MomentWords, OverlappingVoicesAreCaptionedOneAtATime) {
  // Lee and Sam on two tracks, their words interleaved in time: each caption is one speaker's,
  // in the order the two began, and Sam's waits until Lee's last word is begun.
  auto at = [](double seconds) { return static_cast<std::int64_t>(seconds * 48000); };
  Transcripts transcripts{
      {id("s_lee"), Transcript("en", {word("Welcome", at(1.0), at(1.3)), word("back", at(1.4), at(1.6)),
                                      word("to", at(1.7), at(1.8)), word("the", at(1.9), at(2.0)),
                                      word("show.", at(2.1), at(2.5))})},
      {id("s_sam"), Transcript("en", {word("Thanks", at(1.2), at(1.5)), word("for", at(1.55), at(1.65)),
                                      word("having", at(1.75), at(2.0)), word("me.", at(2.15), at(2.4))})},
  };
  Episode e = episode({track("t_lee"), track("t_sam")},
                      {take("k_lee", "s_lee", "t_lee", 0), take("k_sam", "s_sam", "t_sam", 0)});
  Spoken spoken(e, transcripts);
  // Cleanup is built from spoken before the next statement moves spoken into the reading; the two
  // cannot change places.
  Cleanup cleanup(spoken, e);
  ProducerReading reading(std::move(spoken), std::move(cleanup), {});
  auto made = MomentWords::of(over(0, at(3)), reading);
  ASSERT_TRUE(made);
  std::vector<std::string> pages;
  for (const auto& page : made->pages) {
    std::string text;
    // The page's words are a half-open range of indices into the moment's whole word list.
    for (std::size_t i = page.words.lower; i < page.words.upper; ++i)
      text += (text.empty() ? "" : " ") + made->words[i].text;
    pages.push_back(text);
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"Welcome back to the show.", "Thanks for having me."}));
  // Sam's page begins when Lee's "show." begins at 2.1 seconds, taken relative to the moment.
  const std::int64_t samFrom = at(2.1) - made->editedStart;
  EXPECT_EQ(made->pages[1].from, samFrom);
  // One frame earlier "show." has not begun, so four of Lee's five words count.
  EXPECT_EQ(made->shown(samFrom - 1), (MomentWords::Shown{0, 4}));
  // Sam's first three words were begun while Lee's page showed.
  EXPECT_EQ(made->shown(samFrom), (MomentWords::Shown{1, 3}));
  // The range runs from the earliest start to the latest end of both voices, and that latest end
  // is Lee's at 2.5 seconds.
  EXPECT_EQ(made->raw, (RawRange{at(1.0) - MomentWords::lead, at(2.5) + MomentWords::tail}));
  // The captions file says the same, each block one voice, the second from where it is shown.
  EXPECT_EQ(made->subRip(),
            "1\n00:00:01,000 --> 00:00:02,100\nWelcome back to the show.\n\n"
            "2\n00:00:02,100 --> 00:00:02,800\nThanks for having me.\n\n");
}

TEST(SubRip, StampsTimesWithoutRoundingUp) {
  struct Case {
    std::int64_t frames;
    const char* stamp;
  };
  // There are 48 frames in a millisecond, and a started millisecond is dropped: 47999 / 48 is
  // 999.98 and gives 999. Negative frames become zero, and hours run on past 99.
  const Case cases[] = {
      {47, "00:00:00,000"},    {48, "00:00:00,001"},
      {47999, "00:00:00,999"}, {172800000, "01:00:00,000"},
      {-5, "00:00:00,000"},    {std::int64_t{100} * 172800000 + 2880000 * 3 + 48000 * 4 + 48 * 5, "100:03:04,005"},
  };
  for (const Case& c : cases) EXPECT_EQ(MomentWords::stamp(c.frames), c.stamp) << c.frames;
}

TEST(SubRip, WritesNumberedBlocks) {
  EXPECT_EQ(MomentWords({}, 100).subRip(), "");

  ProducerReading one = oneTakeReading({word("Hello", 96000, 120000), word("world.", 120000, 144000)});
  auto hello = MomentWords::of(over(96000, 144000), one);
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->editedStart, 96000 - MomentWords::lead);
  // The stamps count from the start of the edited recording and not of the moment: "Hello" at
  // frame 96000 is at 2 seconds.
  EXPECT_EQ(hello->subRip(), "1\n00:00:02,000 --> 00:00:03,400\nHello world.\n\n");

  // The next page's first word starts 10000 frames after the last word: the caption ends there.
  std::vector<TimedWord> words{
      {"One.", 0, 48000}, {"Two", 58000, 96000}, {"three.", 96000, 100000}, {"Four", 200000, 210000}};
  // A caption lasts 19200 frames past its last word unless the next page comes sooner. The second
  // ends at 100000 + 19200 = 119200, which is 2483 milliseconds, and the last at 229200, which is
  // 4775.
  EXPECT_EQ(MomentWords(words, 300000).subRip(),
            "1\n00:00:00,000 --> 00:00:01,208\nOne.\n\n"
            "2\n00:00:01,208 --> 00:00:02,483\nTwo three.\n\n"
            "3\n00:00:04,166 --> 00:00:04,775\nFour\n\n");
}

TEST(SubRip, FFmpegReadsTheCaptions) {
  namespace fs = std::filesystem;
  if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  // The third set starts at one hour and holds text outside ASCII. The last puts eight words into
  // 80 frames, so its second page begins at frame 70, just one millisecond after the first.
  const std::vector<std::vector<TimedWord>> fixtures{
      {{"Hello", 0, 24000}, {"world.", 24000, 48000}},
      {{"One.", 0, 48000}, {"Two", 58000, 96000}, {"three.", 96000, 100000}, {"Four", 200000, 210000}},
      {{"Ünïcode", 172800000, 172848000},
       {"🎙", 172848000, 172896000},
       {"çok", 172896000, 172900000},
       {"güzel", 172900000, 173000000}},
      {{"a", 0, 10},
       {"b", 10, 20},
       {"c", 20, 30},
       {"d", 30, 40},
       {"e", 40, 50},
       {"f", 50, 60},
       {"g", 60, 70},
       {"h", 70, 80}},
  };
  // The process id in the name keeps test runs going on at the same time from overwriting each
  // other's files.
  fs::path file = fs::temp_directory_path() / ("captions-test-" + std::to_string(::getpid()) + ".srt");
  fs::path probe = file;
  probe += ".txt";
  for (std::size_t i = 0; i < fixtures.size(); ++i) {
    // The length lies beyond the last word of every set, so no time is clamped.
    MomentWords words(fixtures[i], 200000000);
    std::string text = words.subRip();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // ffmpeg opens the file.
    std::ofstream(file, std::ios::binary) << text;
    // The null muxer takes no subtitle stream as it is; passing it through the SubRip coder makes
    // ffmpeg decode every block.
    std::string decode = "ffmpeg -v error -nostdin -i '" + file.string() + "' -c:s srt -f null - 2>&1";
    EXPECT_EQ(std::system(decode.c_str()), 0) << "fixture " << i << ":\n" << text;
    std::string times =
        "ffprobe -v error -show_entries packet=pts_time -of csv=p=0 '" + file.string() + "' > '" + probe.string() + "'";
    ASSERT_EQ(std::system(times.c_str()), 0);
    std::ifstream in(probe);
    std::vector<std::string> starts;
    for (std::string line; std::getline(in, line);) starts.push_back(line);
    std::vector<std::string> expected;
    for (const auto& page : words.pages) {
      // Starts from the first word and not from the page, since the first page is up from frame 0
      // even when its word comes an hour later. Dividing whole numbers drops the rest, as the
      // stamps do.
      std::int64_t ms = (words.editedStart + words.words[page.words.lower].start) / 48;
      char buffer[32];
      // ffprobe prints seconds with six decimals, so three zeros follow the milliseconds: frame
      // 58000 becomes 1208 and then "1.208000".
      std::snprintf(buffer, sizeof buffer, "%lld.%03lld000", static_cast<long long>(ms / 1000),
                    static_cast<long long>(ms % 1000));
      expected.push_back(buffer);
    }
    EXPECT_EQ(starts, expected) << "fixture " << i;
  }
  fs::remove(file);
  fs::remove(probe);
}

}  // namespace moment_words_tests
