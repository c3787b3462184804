/*
 * Checks how an edited transcript is read out in pages, searched, and turned into cuts. Each test
 * makes a transcript from words at known frames and passes it to reading(), which builds the
 * spoken words, the cleanup marks and the reading from them. Positions given back by the reading
 * are on the time line after the cuts, while the words in r.spoken keep their place before them.
 * Without cuts the two are the same.
 */
#include <gtest/gtest.h>

#include "VezuveVor/words/ProducerReading.hpp"
#include "WordsFixtures.hpp"
#include "WordsPrinting.hpp"

namespace producer_reading_tests {

using namespace VezuveVor;
using namespace VezuveVor::fixtures;

namespace {

constexpr std::int64_t second = 48000;

// Paragraphs of the given sizes: words of 4800 frames with 4800 between them, each paragraph
// ending a sentence and followed by two seconds of silence. Words are named p<paragraph>w<word>.
std::vector<Transcript::Word> paragraphs(std::initializer_list<int> sizes) {
  std::vector<Transcript::Word> out;
  std::int64_t at = 0;
  int p = 0;
  for (int size : sizes) {
    for (int w = 0; w < size; ++w) {
      std::string text = "p" + std::to_string(p) + "w" + std::to_string(w) + (w + 1 == size ? "." : "");
      out.push_back(word(text, at, at + 4800));
      // The next word starts 9600 frames on, which leaves 4800 of silence after this one.
      at += 9600;
    }
    at += 2 * second;
    ++p;
  }
  return out;
}

// The single take starts at 0, so frames in the transcript are also frames on the time line. The
// cuts go to the reading and not to the episode, so the spoken words still include what was cut.
ProducerReading reading(std::vector<Transcript::Word> words, std::vector<Cut> cuts = {}, std::vector<Mark> marks = {}) {
  Transcripts transcripts{{id("s_a"), Transcript("en", std::move(words))}};
  Episode e = episode({track("t_a")}, {take("k_a", "s_a", "t_a", 0)});
  e.marks = std::move(marks);
  Spoken spoken(e, transcripts);
  // The cleanup has to be built before `spoken` is moved away on the next line.
  Cleanup cleanup(spoken, e);
  return ProducerReading(std::move(spoken), std::move(cleanup), std::move(cuts));
}

// Gives the speaker's name printed before each paragraph, the same for every word.
std::string host(const SpokenWord&) { return "Host"; }

}  // namespace

TEST(ProducerReading, WritesPagesOfWholeParagraphs) {
  ProducerReading r = reading(paragraphs({40, 3, 2}));
  const auto& words = r.spoken.words;
  // Hides the constant of the same name. Here `second` is 40 * 9600 + 96000 = 480000, shown as
  // 0:10, and `third` is 604800, shown as 0:12.
  std::int64_t second = words[40].start, third = words[43].start;

  // A budget of 10 still gives the whole first paragraph of 40 words: a paragraph is not split,
  // and a page holds at least one, so reading on from `next` makes progress.
  auto page = r.text(0, std::nullopt, 10, host);
  EXPECT_EQ(page.next, second);
  EXPECT_TRUE(page.text.starts_with("[0:00] Host: p0w0 p0w1 ")) << page.text;
  EXPECT_TRUE(page.text.ends_with(" p0w39.")) << page.text;
  EXPECT_EQ(page.text.find('\n'), std::string::npos);

  EXPECT_EQ(r.text(second, std::nullopt, 10, host),
            (ProducerReading::Page{"[0:10] Host: p1w0 p1w1 p1w2.\n[0:12] Host: p2w0 p2w1.", std::nullopt}));
  // A paragraph that begins before `from` is passed over.
  EXPECT_EQ(r.text(second + 1, std::nullopt, 10, host).text, "[0:12] Host: p2w0 p2w1.");
  // `to` at a paragraph's start stops before it.
  EXPECT_EQ(r.text(second, third, 100, host), (ProducerReading::Page{"[0:10] Host: p1w0 p1w1 p1w2.", std::nullopt}));
  EXPECT_EQ(r.text(third + 1, std::nullopt, 10, host), (ProducerReading::Page{"", std::nullopt}));
  // The budget counts heard words: three, then two more exceed four.
  EXPECT_EQ(r.text(second, std::nullopt, 4, host).next, third);
  EXPECT_EQ(r.text(second, std::nullopt, 5, host).next, std::nullopt);
}

TEST(ProducerReading, LeavesOutWhatWasCut) {
  auto words = paragraphs({2, 3, 2});
  // The second paragraph is cut away whole; the first paragraph's last word partly.
  Cut second{words[2].start - 10, words[4].end + 10};
  // The word runs from 9600 to 14400 and its middle, 12000, is the first frame of this cut, so it
  // counts as cut although half of it remains.
  Cut lastOfFirst{words[1].start + 2400, words[1].end + 100};
  ProducerReading r = reading(words, {lastOfFirst, second});
  EXPECT_TRUE(r.isCut(r.spoken.words[1]));  // its middle frame is inside the cut
  EXPECT_FALSE(r.isCut(r.spoken.words[0]));
  // The cut paragraph does not count toward the budget of three words.
  auto page = r.text(0, std::nullopt, 3, host);
  // The last word took the full stop with it. The two cuts remove 2500 and 24020 frames, so the
  // third paragraph moves from 240000 to 213480, which is 0:04.
  EXPECT_EQ(page.text, "[0:00] Host: p0w0\n[0:04] Host: p2w0 p2w1.");
  EXPECT_EQ(page.next, std::nullopt);
  // One word remains in the first paragraph and two in the third, one too many for a budget of
  // two. `next` is given in edited time.
  EXPECT_EQ(r.text(0, std::nullopt, 2, host).next, r.map.edited(r.spoken.words[5].start));
}

// Case and punctuation do not matter, but the order of the words does. A match comes with up to
// six words on either side, which leaves out the first a and the last n, and fewer where the
// transcript ends. A phrase with no letters or digits finds nothing.
TEST(ProducerReading, FindsPhrasesWithContext) {
  std::vector<std::string> texts{"a",      "b", "c", "d", "e", "f", "g", "Hello,",
                                 "World!", "h", "i", "j", "k", "l", "m", "n"};
  ProducerReading r = reading(spaced(texts));
  auto found = r.find("hello world", 20);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].at, r.spoken.words[7].start);
  EXPECT_EQ(found[0].words, "b c d e f g Hello, World! h i j k l m");
  EXPECT_EQ(r.find("HELLO, world?", 20), found);
  EXPECT_TRUE(r.find("?!", 20).empty());
  EXPECT_TRUE(r.find("world hello", 20).empty());
  EXPECT_EQ(r.find("a", 20)[0].words, "a b c d e f g");
}

TEST(ProducerReading, FindsRepeatsWithoutOverlapUpToTheLimit) {
  std::vector<std::string> texts;
  for (int i = 0; i < 21; ++i) texts.insert(texts.end(), {"go", "go"});
  ProducerReading r = reading(spaced(texts, 0, 100, 100));
  // There are 42 words in a row. Counting overlaps would give 41 matches; the search goes on after
  // the end of each match, which gives 21.
  EXPECT_EQ(r.find("go go", 100).size(), 21u);
  EXPECT_EQ(r.find("go", 20).size(), 20u);
  auto twice = r.find("go go", 2);
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[1].at, r.spoken.words[2].start);
}

TEST(ProducerReading, ListsAndRemovesMarksStillInTheEdit) {
  // so um yes ... (pause) ... laughs ok
  std::vector<Transcript::Word> words{word("so", 0, 9600), word("um", 14400, 24000), word("yes", 28800, 38400),
                                      sound("laughs", 200000, 210000), word("ok", 220000, 230000)};
  ProducerReading fresh = reading(words);
  auto fillers = fresh.marks(Cleanup::Kind::filler);
  ASSERT_EQ(fillers, (std::vector<ProducerReading::Marked>{{14400, 9600, "um"}}));
  auto fillerCut = fresh.cleanup.marksOf(Cleanup::Kind::filler)[0].cut;
  ASSERT_TRUE(fillerCut);
  auto pause = fresh.cleanup.marksOf(Cleanup::Kind::pause);
  ASSERT_EQ(pause.size(), 1u);
  // The pause is the silence from the end of yes at 38400 to the laugh at 200000. The 4800 frames
  // between the earlier words are too short to be listed.
  EXPECT_EQ(fresh.marks(Cleanup::Kind::pause), (std::vector<ProducerReading::Marked>{{38400, 200000 - 38400, ""}}));

  std::set<Cleanup::Kind> all(Cleanup::allCases.begin(), Cleanup::allCases.end());
  // All kinds are asked for, yet the laugh is not among the removals, although the check further
  // down shows that it is listed as a mark.
  EXPECT_EQ(fresh.cuts(all, {}, 96000), (std::vector<ProducerReading::Removal>{{Cleanup::Kind::filler, *fillerCut},
                                                                               {Cleanup::Kind::pause, *pause[0].cut}}));

  // Once the filler's cut is made it is neither listed nor returned.
  ProducerReading edited = reading(words, {*fillerCut});
  EXPECT_TRUE(edited.marks(Cleanup::Kind::filler).empty());
  auto left = edited.cuts(all, {}, 96000);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].kind, Cleanup::Kind::pause);
  EXPECT_EQ(edited.marks(Cleanup::Kind::laugh).size(), 1u);

  // A keep time 2 seconds before the pause's edited start keeps it; a frame earlier does not.
  std::int64_t pauseAt = fresh.map.edited(pause[0].start);
  std::vector<std::int64_t> near{pauseAt - 96000};
  std::vector<std::int64_t> far{pauseAt - 96001};
  std::set<Cleanup::Kind> pauses{Cleanup::Kind::pause};
  EXPECT_TRUE(fresh.cuts(pauses, near, 96000).empty());
  EXPECT_EQ(fresh.cuts(pauses, far, 96000).size(), 1u);
}

// Only words wholly between the two times count. The cut itself is the one that the spoken words
// give for them, not the two times as passed in. One frame past the start of a word leaves that
// word out, and when no whole word remains there is no cut.
TEST(ProducerReading, CutsTheWordsHeardBetweenTwoTimes) {
  ProducerReading r = reading(spaced({"one", "two", "three", "four"}));
  const auto& w = r.spoken.words;
  auto span = r.cut(w[1].start, w[2].end);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->words, 2u);
  std::vector<std::size_t> middle{1, 2};
  EXPECT_EQ(span->cut, *r.spoken.cut(middle));
  EXPECT_EQ(r.cut(w[1].start + 1, w[1].end - 1), std::nullopt);  // inside one word
  EXPECT_EQ(r.cut(w[1].start + 1, w[2].end), (ProducerReading::Span{*r.spoken.cut(std::vector<std::size_t>{2}), 1}));
}

// Letters beyond ASCII are kept and put in lower case, while the curly apostrophe goes. The sign ½
// is not a digit and is dropped too.
TEST(ProducerReading, BaresTextToLettersAndDigits) {
  EXPECT_EQ(ProducerReading::bare("Hello, World! 42"), "helloworld42");
  EXPECT_EQ(ProducerReading::bare("Çağ’da"), "çağda");
  EXPECT_EQ(ProducerReading::bare("½ ?"), "");
}

}  // namespace producer_reading_tests
