/*
 * Checks WordGuard, which compares the words of an original recording with those of its rebuilt
 * version and puts the original sound back where words went missing. diff turns missing words into
 * padded spots, merge joins spots that lie close together, originalWeight says how much of the
 * original to hear at a frame, and splice applies that weight to two WAV files. Positions are
 * frame counts in words, spots and fades alike. The first tests work on values in memory, the
 * splice tests on real files in a test folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "DictationFiles.hpp"
#include "StudioAudio/dictation/WordGuard.hpp"

using namespace StudioAudio;
using Word = VezuveVor::Transcript::Word;
using Spot = WordGuard::Spot;

namespace {

const VezuveVor::EntityID source{"s_0123456789ab"};

Word word(std::string text, std::int64_t start, std::int64_t end, Word::Kind kind = Word::Kind::word) {
  return Word{std::move(text), start, end, kind, 0};
}

// Spots made here share one source id, so comparing them turns on the range and the two texts.
Spot spot(std::int64_t start, std::int64_t end, std::string original = "x", std::string rebuilt = "") {
  return Spot{source, start, end, std::move(original), std::move(rebuilt)};
}

}  // namespace

// Words are matched by key, so case, accents and punctuation must not reach it. A text without
// letters or digits, such as "...", gives an empty key, and diff passes over such words.
TEST(WordGuard, WordKeys) {
  struct Case {
    const char* text;
    const char* key;
  };
  const Case cases[] = {
      {"Hello,", "hello"},   {"Don't", "dont"}, {"Çok", "cok"}, {"ÉTÉ", "ete"}, {"İstanbul", "istanbul"},
      {"Straße", "strasse"}, {"42%", "42"},     {"...", ""},    {"♪", ""}};
  for (const Case& c : cases) EXPECT_EQ(WordGuard::normalize(c.text), c.key) << c.text;
}

// A word is missing when no rebuilt word with its key touches its window, which reaches 16800
// frames to either side, ends included. For a word from 48000 to 67200 that window is 31200 to
// 84000. The spot is narrower, with 2400 frames of padding: 45600 to 69600.
TEST(WordGuard, SpotsWhereOriginalWordsAreMissing) {
  struct Case {
    const char* name;
    std::vector<Word> original, rebuilt;
    std::vector<Spot> spots;
  };
  const std::vector<Word> same = {word("Hello,", 48000, 67200), word("world", 67200, 90000)};
  // Spots join when their padded ranges are at most 19200 frames apart. A word ending at 20000 and
  // one starting at 44000 give the edges 22400 and 41600, which still join; one frame later they
  // stay separate. Rebuilt text is gathered from the wide window of each missing word before
  // joining, so z at 25000 to 30000 lies in the windows of both a (up to 36800) and b (from 23200)
  // and is listed twice.
  const Case cases[] = {
      {"identical", same, same, {}},
      {"same key", {word("Hello,", 48000, 67200)}, {word("hello", 48000, 67200)}, {}},
      {"ends at the window", {word("one", 48000, 67200)}, {word("one", 0, 31200)}, {}},
      {"starts at the window", {word("one", 48000, 67200)}, {word("one", 84000, 90000)}, {}},
      {"ends before the window", {word("one", 48000, 67200)}, {word("one", 0, 31199)}, {spot(45600, 69600, "one")}},
      {"starts after the window",
       {word("one", 48000, 67200)},
       {word("one", 84001, 90000), word("won", 60000, 70000)},
       {spot(45600, 69600, "one", "won")}},
      {"padding held at 0", {word("gone", 1000, 2000)}, {}, {spot(0, 4400, "gone")}},
      {"merged 19200 apart", {word("a", 10000, 20000), word("b", 44000, 50000)}, {}, {spot(7600, 52400, "a b")}},
      {"apart 19201",
       {word("a", 10000, 20000), word("b", 44001, 50000)},
       {},
       {spot(7600, 22400, "a"), spot(41601, 52400, "b")}},
      {"a rebuilt word near two merged spots comes twice",
       {word("a", 10000, 20000), word("b", 40000, 45000)},
       {word("z", 25000, 30000)},
       {spot(7600, 47400, "a b", "z z")}},
      {"extra rebuilt words make no spot",
       {word("hi", 48000, 60000)},
       {word("hi", 48000, 60000), word("extra", 200000, 210000)},
       {}},
      {"sounds and punctuation do not count",
       {word("[laughs]", 0, 1000, Word::Kind::sound), word("—", 5000, 6000)},
       {},
       {}},
      {"rebuilt in its own order",
       {word("x", 100000, 110000)},
       {word("b", 120000, 121000), word("a", 90000, 95000)},
       {spot(97600, 112400, "x", "b a")}},
      {"originals out of order",
       {word("late", 500000, 510000), word("early", 10000, 20000)},
       {word("early", 10000, 20000)},
       {spot(497600, 512400, "late")}},
  };
  for (const Case& c : cases) EXPECT_EQ(WordGuard::diff(c.original, c.rebuilt, source), c.spots) << c.name;
}

TEST(WordGuard, MergingJoinsTextsAndKeepsTheFirstStart) {
  // The result follows the start positions, not the input order: b is given first, yet the texts
  // join as "a b c". The empty rebuilt text of b adds no extra space. The last spot starts 99700
  // frames after 300, too far away to join.
  auto merged = WordGuard::merge(
      {spot(100, 200, "b", ""), spot(0, 150, "a", "x"), spot(200, 300, "c", "y"), spot(100000, 100001, "d")});
  EXPECT_EQ(merged, (std::vector<Spot>{spot(0, 300, "a b c", "x y"), spot(100000, 100001, "d")}));
}

// The weight is 1 from start to end, both included, and the fades lie outside the spot on the
// curve 0.5 * (1 - cos(pi * x)). With a crossfade of 720, x is 0.5 at 360 frames before the start,
// and so is the weight. A crossfade of 0 gives a hard edge: 20000 is in, 20001 is out.
TEST(WordGuard, CrossfadeWeights) {
  const std::vector<Spot> one = {spot(10000, 20000)};
  struct Case {
    std::int64_t crossfade, at;
    double weight;
  };
  const Case cases[] = {
      {720, 10000 - 720, 0},   {720, 10000 - 360, 0.5}, {720, 10000, 1}, {720, 19999, 1}, {720, 20000, 1},
      {720, 20000 + 360, 0.5}, {720, 20720, 0},         {720, 30000, 0}, {0, 9999, 0},    {0, 10000, 1},
      {0, 20000, 1},           {0, 20001, 0},           {1, 9999, 0},    {1, 20000, 1},   {1, 20001, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(WordGuard::originalWeight(c.at, one, c.crossfade), c.weight, 1e-12) << c.crossfade << " " << c.at;
  EXPECT_LT(WordGuard::originalWeight(20001, one, 720), 1.0);
  // Overlapping fades: the larger weight wins.
  const std::vector<Spot> two = {spot(10000, 10100), spot(10600, 11000)};
  // Frame 10350 lies 250 frames from both spots, so either fade gives x = 470/720 and a weight
  // near 0.73. Adding the two would go past 1.
  EXPECT_NEAR(WordGuard::originalWeight(10350, two, 720), 0.5 * (1 - std::cos(M_PI * 470.0 / 720)), 1e-12);
}

TEST(WordGuard, SpliceRestoresTheOriginalInSpotsAndKeepsTheRebuiltLength) {
  DictationTest::Folder folder;
  // The original is the shorter one, so the spot from 28000 to 35000 runs past its end at 30000.
  const std::int64_t originalFrames = 30000, rebuiltFrames = 40000;
  std::vector<float> original(originalFrames), rebuilt(rebuiltFrames * 2);
  for (std::int64_t i = 0; i < originalFrames; ++i) original[i] = 0.5f * std::sin(float(i) * 0.003f);
  for (std::int64_t i = 0; i < rebuiltFrames; ++i) {
    rebuilt[2 * i] = 0.25f;
    rebuilt[2 * i + 1] = -0.125f;  // mean 0.0625
  }
  DictationTest::writeWav(folder.path / "original.wav", 1, original);
  DictationTest::writeWav(folder.path / "rebuilt.wav", 2, rebuilt);

  // splice has to create the missing parent folders itself.
  auto out = folder.path / "new" / "deeper" / "voice.wav";
  // The later spot comes first, so splice must cope with an unsorted list.
  std::vector<Spot> spots = {spot(28000, 35000), spot(10000, 12000)};
  ASSERT_TRUE(WordGuard::splice(folder.path / "original.wav", folder.path / "rebuilt.wav", spots, out, 720));
  int channels = 0;
  auto got = DictationTest::readAll(out, &channels);
  EXPECT_EQ(channels, 1);
  ASSERT_EQ(std::int64_t(got.size()), rebuiltFrames);
  // Comparing with the file as read back keeps any change made by writing the samples out of the
  // result.
  auto originalBack = DictationTest::readAll(folder.path / "original.wav");
  // Two steps of a 24-bit sample, as full scale is 2^23 = 8388608 steps.
  const double lsb = 2.0 / 8388608.0;
  // These frames lie where no original may be heard. 12000 + 720 = 12720 and 28000 - 720 = 27280
  // are the outer ends of the two fades, where the weight has just reached 0.
  for (std::int64_t at : {std::int64_t{0}, std::int64_t{9000}, std::int64_t{12720}, std::int64_t{27280}})
    EXPECT_NEAR(got[at], 0.0625, lsb) << at;
  for (std::int64_t at = 10000; at <= 12000; ++at) ASSERT_NEAR(got[at], originalBack[at], lsb) << at;
  for (std::int64_t at = 28000; at < originalFrames; ++at) ASSERT_NEAR(got[at], originalBack[at], lsb) << at;
  // Past the original's end the rebuilt audio stays, inside the spot too.
  for (std::int64_t at = originalFrames; at < rebuiltFrames; at += 997) EXPECT_NEAR(got[at], 0.0625, lsb) << at;
  // Halfway through the fade c is 0.5, so the sample is the plain mean of original and rebuilt.
  double c = 0.5 * (1 - std::cos(M_PI * 360.0 / 720));
  EXPECT_NEAR(got[10000 - 360], originalBack[10000 - 360] * c + 0.0625 * (1 - c), lsb);
  // Nothing but the file is left in its folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.parent_path()), {}), 1);
}

TEST(WordGuard, SpliceWithoutSpotsIsTheRebuiltAudioOnOneChannel) {
  DictationTest::Folder folder;
  std::vector<float> stereo = {0.5f, 0.25f, -0.5f, 0.0f, 0.125f, 0.125f};
  DictationTest::writeWav(folder.path / "a.wav", 1, {0.9f, 0.9f, 0.9f});
  DictationTest::writeWav(folder.path / "b.wav", 2, stereo);
  // None of the original's 0.9 may come through. The first frame, for example, is (0.5 + 0.25) / 2
  // = 0.375.
  ASSERT_TRUE(WordGuard::splice(folder.path / "a.wav", folder.path / "b.wav", {}, folder.path / "out.wav", 720));
  auto got = DictationTest::readAll(folder.path / "out.wav");
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], (stereo[2 * i] + stereo[2 * i + 1]) / 2, 2.0 / 8388608.0);
}

TEST(WordGuard, AFailedSpliceLeavesTheDestinationAsItWas) {
  DictationTest::Folder folder;
  DictationTest::writeWav(folder.path / "b.wav", 1, {0.1f, 0.2f});
  auto out = folder.path / "out.wav";
  { std::ofstream(out) << "old"; }
  // The original has to open even when there are no spots to take from it.
  auto missing = WordGuard::splice(folder.path / "none.wav", folder.path / "b.wav", {}, out, 720);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), AudioCore::AudioError::io);
  { std::ofstream(folder.path / "text.wav") << "not audio at all"; }
  EXPECT_FALSE(WordGuard::splice(folder.path / "b.wav", folder.path / "text.wav", {}, out, 720));
  // The three bytes are the "old" written above. The three files counted next are b.wav, out.wav
  // and text.wav, so neither failure leaves a half-written file behind.
  EXPECT_EQ(std::filesystem::file_size(out), 3u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 3);
}
