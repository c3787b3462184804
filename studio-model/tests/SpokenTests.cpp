/*
 * Builds the spoken words of an episode from its takes and their transcripts, then checks their
 * places on the time line, reading order, speakers, paragraphs and cuts. Words are grouped into
 * runs by take and pause, and runs are put in reading order, which can differ from time order when
 * tracks overlap. Word indices follow the reading order, while timeline holds the time order over
 * the same words. Frames are counted at 48000 to the second.
 */
#include <gtest/gtest.h>

#include "VezuveVor/words/Spoken.hpp"
#include "WordsFixtures.hpp"
#include "WordsPrinting.hpp"

namespace spoken_tests {

using namespace VezuveVor;
using namespace VezuveVor::fixtures;

TEST(SpokenWord, EndsASentenceThroughClosingCharacters) {
  struct Case {
    const char* text;
    bool ends;
  };
  // The search goes back over closing quotes and brackets to the character before them. A text of
  // closers alone, such as ”), has none and does not end a sentence, and neither does a full stop
  // inside a word.
  const Case cases[] = {
      {"done.", true},     {"what?", true},  {"Hi!", true},    {"so…", true},   {"end.”", true},
      {"(really?)", true}, {"'yes.'", true}, {"»fin.»", true}, {"word", false}, {"”)", false},
      {"", false},         {"a.b", false},   {"end,”", false}, {"etc.]", true},
  };
  for (const Case& c : cases) EXPECT_EQ(SpokenWord::endsSentence(c.text), c.ends) << c.text;
}

TEST(Spoken, PlacesTheWordsOfVoiceTakesOnTheRawTimeLine) {
  Transcripts transcripts{
      {id("s_a"), Transcript("en", {word("before", 0, 100), word("first", 1000, 2000), word("second", 5000, 9000),
                                    word("after", 10000, 11000)})},
      {id("s_music"), Transcript("en", {word("lyric", 0, 100)})},
  };
  // Only k_1 can give words: k_2 lies on a music track, k_3 has no transcript and k_4 names a
  // track the episode does not list. The other takes are passed over without an error.
  Episode e = episode({track("t_v"), track("t_m", Track::Kind::music)},
                      {take("k_1", "s_a", "t_v", 100000, 1000, 8000), take("k_2", "s_music", "t_m", 0),
                       take("k_3", "s_missing", "t_v", 0), take("k_4", "s_a", "t_gone", 0)});
  Spoken spoken(e, transcripts);
  ASSERT_EQ(spoken.words.size(), 2u);
  // The take uses source frames 1000 to 8000 and shifts them by 100000, so first starts at 101000.
  // The last field keeps the frame in the source, 1000.
  EXPECT_EQ(spoken.words[0],
            (SpokenWord{id("k_1"), id("t_v"), "first", Transcript::Word::Kind::word, 0, 101000, 102000, 1000}));
  // A word that runs past the take's end stops there.
  EXPECT_EQ(spoken.words[1].start, 105000);
  // The word ends at 9000 in the source, but the take stops at 8000, hence 108000.
  EXPECT_EQ(spoken.words[1].end, 108000);
  EXPECT_EQ(spoken.paragraphs, (std::vector<Spoken::Paragraph>{{{0, 2}, id("t_v"), 0}}));
}

TEST(Spoken, WordsOutsideTheTakeBetweenItsWordsLeaveTheRunWhole) {
  // A transcript need not be in time order: a word the take does not use may lie between two
  // that it does, and the run goes on across it.
  Transcripts transcripts{{id("s_a"), Transcript("en", {word("one", 1000, 1100), word("far", 900000, 901000),
                                                        word("two", 1200, 1300), word("early", 10, 20)})}};
  // Source frames 500 to 5000 leave out early on one side and far on the other.
  Spoken spoken(episode({track("t_v")}, {take("k_1", "s_a", "t_v", 0, 500, 5000)}), transcripts);
  ASSERT_EQ(spoken.words.size(), 2u);
  EXPECT_EQ(spoken.words[0].text, "one");
  EXPECT_EQ(spoken.words[1].text, "two");
  EXPECT_EQ(spoken.paragraphs, (std::vector<Spoken::Paragraph>{{{0, 2}, id("t_v"), 0}}));
  // The time order holds the same words, not a copy of them.
  EXPECT_EQ(spoken.timeline.words.data(), spoken.words.data());
  Spoken copy = spoken;
  EXPECT_EQ(copy, spoken);
}

TEST(Spoken, AnEpisodeWithoutTranscriptsSpeaksNoWords) {
  Spoken spoken(episode({track("t_v")}, {take("k_1", "s_a", "t_v", 0)}), {});
  EXPECT_TRUE(spoken.words.empty());
  EXPECT_TRUE(spoken.paragraphs.empty());
  EXPECT_TRUE(spoken.timeline.order.empty());
  // With no words, both lookups answer with an empty optional.
  EXPECT_EQ(spoken.word(0), std::nullopt);
  EXPECT_EQ(spoken.cut(std::vector<std::size_t>{}), std::nullopt);
}

TEST(Spoken, OrdersRunsByStartThenByTrack) {
  struct Case {
    const char* name;
    std::int64_t pause;  // between the second and third word of track a
    std::vector<std::string> expected;
  };
  // Track b speaks at 20000. With a pause of 48000 the word a3 starts a new run at 51000 and
  // follows b1; one frame less keeps it in the run that began at 0, so it is read before b1
  // although it is spoken later.
  const Case cases[] = {
      {"a pause of a second splits the run", 48000, {"a1", "a2", "b1", "a3"}},
      {"a shorter pause does not", 47999, {"a1", "a2", "a3", "b1"}},
  };
  for (const Case& c : cases) {
    Transcripts transcripts{
        {id("s_a"), Transcript("en", {word("a1", 0, 1000), word("a2", 2000, 3000),
                                      word("a3", 3000 + c.pause, 3000 + c.pause + 10)})},
        {id("s_b"), Transcript("en", {word("b1", 0, 1000)})},
    };
    // The take of track b is listed first, so an order taken from the list of takes would fail.
    Episode e = episode({track("t_a"), track("t_b")}, {take("k_b", "s_b", "t_b", 20000), take("k_a", "s_a", "t_a", 0)});
    EXPECT_EQ(texts(Spoken(e, transcripts).words), c.expected) << c.name;
  }
  // Runs starting together: the track listed first in the episode comes first.
  Transcripts same{{id("s_a"), Transcript("en", {word("a", 0, 10)})},
                   {id("s_b"), Transcript("en", {word("b", 0, 10)})}};
  // Tracks and takes are listed in opposite orders, which shows that the tracks decide the tie.
  Episode e = episode({track("t_b"), track("t_a")}, {take("k_a", "s_a", "t_a", 0), take("k_b", "s_b", "t_b", 0)});
  EXPECT_EQ(texts(Spoken(e, same).words), (std::vector<std::string>{"b", "a"}));
}

TEST(Spoken, OverlappingTracksTakeTurnsSentenceBySentence) {
  // Lee talks from 2 s to 30 s without a pause, a sentence every 3 s; Sam says one sentence at
  // 8.5 s over Lee's. Sam's sentence comes after Lee's of 8 s and before Lee's of 11 s.
  std::vector<Transcript::Word> lee;
  // Each sentence lasts 136000 frames and the next begins 144000 after it started. The silence of
  // 8000 frames is far below a second, so pauses alone would leave Lee's words in a single run.
  for (std::int64_t second = 2; second < 30; second += 3) {
    const std::int64_t at = second * 48000;
    lee.push_back(word("lee", at, at + 40000));
    lee.push_back(word("talks", at + 48000, at + 88000));
    lee.push_back(word("on.", at + 96000, at + 136000));
  }
  Transcripts transcripts{
      {id("s_lee"), Transcript("en", lee)},
      {id("s_sam"), Transcript("en", {word("Thanks", 408000, 440000), word("for", 444000, 460000),
                                      word("having", 470000, 500000), word("me.", 505000, 530000)})},
  };
  Episode e = episode({track("t_lee"), track("t_sam")},
                      {take("k_sam", "s_sam", "t_sam", 0), take("k_lee", "s_lee", "t_lee", 0)});
  Spoken spoken(e, transcripts);
  // Pairs each paragraph's track with the whole second of its first word; Sam's 408000 / 48000 is
  // 8.5 and becomes 8.
  std::vector<std::pair<std::string, std::int64_t>> heads;
  for (const Spoken::Paragraph& p : spoken.paragraphs)
    heads.emplace_back(p.track.value, spoken.words[p.words.lower].start / 48000);
  EXPECT_EQ(heads, (std::vector<std::pair<std::string, std::int64_t>>{{"t_lee", 2}, {"t_sam", 8}, {"t_lee", 11}}));
  const Spoken::Paragraph& sam = spoken.paragraphs[1];
  EXPECT_EQ(texts(spoken.words).at(sam.words.lower), "Thanks");
  EXPECT_EQ(sam.words.size(), 4u);
  // Interleaving must neither drop nor repeat a word: ten sentences of three words from Lee and
  // four words from Sam make 34.
  EXPECT_EQ(spoken.words.size(), lee.size() + 4);
}

TEST(Spoken, TwoTakesOfOneSourceGiveTwoRuns) {
  Transcripts transcripts{{id("s_a"), Transcript("en", {word("hi", 1000, 2000)})}};
  Episode e = episode({track("t_a")}, {take("k_1", "s_a", "t_a", 0), take("k_2", "s_a", "t_a", 480000)});
  Spoken spoken(e, transcripts);
  ASSERT_EQ(spoken.words.size(), 2u);
  // Both takes read the same source word, so the time line positions differ by the shift of 480000
  // while the source frame stays 1000.
  EXPECT_EQ(spoken.words[1].start - spoken.words[0].start, 480000);
  EXPECT_EQ(spoken.words[1].frame, 1000);
}

TEST(Spoken, AReRecordedPhraseTakesTheSpeakerOfTheMainVoice) {
  Transcripts transcripts{
      {id("s_main"),
       Transcript("en", {word("one", 0, 1000, 0), word("two", 2000, 3000, 1), word("three", 50000, 51000, 1)})},
      {id("s_fix"), Transcript("en", {word("fixed", 0, 1000, 0), word("again", 2000, 3000, 0)})},
  };
  // The fix starts at 40000, between two and three of the main source. Both of those are speaker
  // 1, so the fix becomes speaker 1 although its own transcript says 0.
  Episode e = episode({track("t_a")}, {take("k_main", "s_main", "t_a", 0), take("k_fix", "s_fix", "t_a", 40000)});
  People people(e, transcripts);
  EXPECT_EQ(people.main.at(id("t_a")).source, id("s_main"));
  // An empty answer means that the take belongs to the main source and its words keep the speakers
  // from their transcript.
  EXPECT_EQ(people.speaker(e.takes[0]), std::nullopt);
  EXPECT_EQ(people.speaker(e.takes[1]), 1);
  Spoken spoken(e, transcripts);
  for (const SpokenWord& w : spoken.words) {
    if (w.take == id("k_fix")) {
      EXPECT_EQ(w.speaker, 1) << w.text;
    }
  }
  EXPECT_EQ(spoken.words[1].speaker, 1);  // the main source keeps its own numbers
  EXPECT_EQ(spoken.words[0].speaker, 0);
  // After the main voice's last word, the last speaker holds.
  EXPECT_EQ(people.speaker(take("k_late", "s_fix", "t_a", 900000)), 1);
}

TEST(Spoken, TheMainSourceHasTheMostWordsOrTheSmallerIdentifier) {
  struct Case {
    std::size_t aWords;
    std::size_t bWords;
    const char* main;
  };
  // In the tie s_a wins by its identifier, although the take of s_b is listed first and starts
  // earlier.
  const Case cases[] = {{2, 3, "s_b"}, {3, 2, "s_a"}, {2, 2, "s_a"}};
  for (const Case& c : cases) {
    auto many = [](std::size_t n, std::int64_t speaker) {
      std::vector<Transcript::Word> out;
      for (std::size_t i = 0; i < n; ++i)
        out.push_back(word("w", std::int64_t(i) * 1000, std::int64_t(i) * 1000 + 500, speaker));
      out.push_back(sound("cough", 90000, 90001));  // sounds are not counted
      out.push_back(sound("cough", 90001, 90002));
      return out;
    };
    Transcripts transcripts{{id("s_a"), Transcript("en", many(c.aWords, 0))},
                            {id("s_b"), Transcript("en", many(c.bWords, 1))}};
    Episode e = episode({track("t_a")}, {take("k_b", "s_b", "t_a", 0), take("k_a", "s_a", "t_a", 100000)});
    EXPECT_EQ(People(e, transcripts).main.at(id("t_a")).source, id(c.main)) << c.aWords << " " << c.bWords;
  }
}

TEST(Spoken, BreaksParagraphsAtSpeakersPausesAndLength) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::size_t> ends;  // where each paragraph ends
  };
  // Counts sentenceEnd from 1, and 0 means that no word ends a sentence. It must not exceed n, as
  // the index is not checked.
  auto words = [](std::size_t n, std::size_t sentenceEnd) {
    std::vector<std::string> out(n, "w");
    if (sentenceEnd) out[sentenceEnd - 1] = "end.";
    return out;
  };
  // A sentence end closes a paragraph once it holds 45 words; without one, the paragraph is closed
  // at 140. The end numbers are exclusive, so {45, 60} means words 0 to 44 and 45 to 59.
  const Case cases[] = {
      {"a sentence ending at word 44 goes on", words(60, 44), {60}},
      {"a sentence ending at word 45 ends the paragraph", words(60, 45), {45, 60}},
      {"140 words without a sentence end", words(141, 0), {140, 141}},
      {"one word", words(1, 0), {1}},
  };
  for (const Case& c : cases) {
    Transcripts transcripts{{id("s_a"), Transcript("en", spaced(c.texts, 0, 100, 100))}};
    Spoken spoken(episode({track("t_a")}, {take("k", "s_a", "t_a", 0)}), transcripts);
    std::vector<std::size_t> ends;
    for (const auto& p : spoken.paragraphs) ends.push_back(p.words.upper);
    EXPECT_EQ(ends, c.ends) << c.name;
  }
  // A sentence end followed by a second of silence, and a change of speaker.
  Transcripts transcripts{{id("s_a"), Transcript("en", {word("Hi.", 0, 100), word("So", 48100, 48200),
                                                        word("you", 48300, 48400, 1), word("too", 48500, 48600, 1)})}};
  // The silence after "Hi." runs from 100 to 48100, exactly one second, which is enough. "So" then
  // stands alone because the speaker changes from 0 to 1 after it.
  Spoken spoken(episode({track("t_a")}, {take("k", "s_a", "t_a", 0)}), transcripts);
  EXPECT_EQ(spoken.paragraphs,
            (std::vector<Spoken::Paragraph>{{{0, 1}, id("t_a"), 0}, {{1, 2}, id("t_a"), 0}, {{2, 4}, id("t_a"), 1}}));
}

TEST(Spoken, FindsWordsAndCutsInTimeOrder) {
  // Track b's word lies in time between track a's two words.
  Transcripts transcripts{
      {id("s_a"), Transcript("en", {word("a1", 0, 9600), word("a2", 48000, 57600)})},
      {id("s_b"), Transcript("en", {word("b1", 24000, 33600)})},
  };
  Spoken spoken(episode({track("t_a"), track("t_b")}, {take("k_a", "s_a", "t_a", 0), take("k_b", "s_b", "t_b", 0)}),
                transcripts);
  // The gap between a1 and a2 is 38400 frames, under a second, so they stay one run and b1 gets
  // index 2 despite being spoken second.
  ASSERT_EQ(texts(spoken.words), (std::vector<std::string>{"a1", "a2", "b1"}));
  // Finds the first word in time that starts at or after the frame, and returns its reading index.
  // A start equal to the frame counts: 24000 finds b1, while 24001 goes on to a2.
  EXPECT_EQ(spoken.word(0), 0u);
  EXPECT_EQ(spoken.word(1), 2u);
  EXPECT_EQ(spoken.word(24000), 2u);
  EXPECT_EQ(spoken.word(24001), 1u);
  EXPECT_EQ(spoken.word(48001), std::nullopt);
  // The cut of a1 and a2 also takes b1 between them, and reaches halfway into the silence after a2.
  std::vector<std::size_t> ends{1, 0};
  // The indices may come in any order. No word follows a2, so the cut stops at its end, 57600.
  EXPECT_EQ(spoken.cut(ends), (Cut{0, 57600}));
  std::vector<std::size_t> middle{2};
  // Each side lies halfway into the neighbouring silence, at 16800 and 40800.
  EXPECT_EQ(spoken.cut(middle), (Cut{(24000 + 9600) / 2, (33600 + 48000) / 2}));
  // The clean cut of a1 and a2 as word indices is refused: b1 lies between them.
  EXPECT_EQ(spoken.timeline.cut(ClosedRange{0, 1}), std::nullopt);
}

}  // namespace spoken_tests
