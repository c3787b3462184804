/*
 * Runs the dictation functions over a scripted recogniser, which records the blocks it is fed and
 * the options last asked for, and compares the text and timed words that come back. The recordings
 * come from a fixture that writes a short wav file into its own folder. The record builds up over
 * calls on one recogniser, so the order of calls within a test matters. The locale checks also
 * need the PocketSphinx en-US model at its default place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DictationFiles.hpp"
#include "VezuveVor/time/Frames.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/PocketSphinxSpeech.hpp"
#include "StudioAudio/dictation/ScriptedSpeech.hpp"

using namespace StudioAudio;
using VezuveVor::TimedWord;

namespace {

SpeechResult result(std::vector<SpeechResult::Run> runs, bool final = true) {
  SpeechResult r;
  r.runs = std::move(runs);
  r.isFinal = final;
  return r;
}

SpeechResult::Run timed(std::string text, double start, double duration) {
  return {std::move(text), true, start, duration};
}
SpeechResult::Run untimed(std::string text) { return {std::move(text), false, 0, 0}; }

struct DictationFile : ::testing::Test {
  DictationTest::Folder folder;
  // Built from folder.path, so it must stay declared after folder: members are initialised in the
  // order of their declaration.
  std::filesystem::path file = folder.path / "voice.wav";
  // 2.5 s of quiet tone, stereo, so the reader's blocks and mixing show.
  void SetUp() override {
    std::vector<float> samples(120000 * 2);
    // The phase runs over interleaved samples, not frames, so left and right differ a little and
    // their mean can be told from either one.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.1f * std::sin(float(i) * 0.01f);
    DictationTest::writeWav(file, 2, samples);
  }
};

}  // namespace

TEST(Dictation, PrepareAnswersTheSupportedLocaleOrNothingAtOnce) {
  ScriptedSpeech speech;
  speech.locales = {{"en", "en-US"}, {"de", "de-DE"}};
  speech.installedLocales = {"en-US"};
  EXPECT_EQ(Dictation::prepare("en", speech), "en-US");
  EXPECT_EQ(Dictation::prepare("fr", speech), std::nullopt);  // not supported
  EXPECT_EQ(Dictation::prepare("de", speech), std::nullopt);  // supported, model not installed

  PocketSphinxSpeech installed;
  // Case, region, underscore and encoding suffix make no difference: each spelling, en_GB too,
  // ends at the one model's locale.
  for (const char* english : {"en", "en-US", "en_GB", "EN", "en_US.UTF-8"})
    EXPECT_EQ(Dictation::prepare(english, installed), "en-US") << english;
  for (const char* other : {"fr", "tr", "", "english"})
    EXPECT_EQ(Dictation::prepare(other, installed), std::nullopt) << other;
  PocketSphinxSpeech missing("/nonexistent/model");
  EXPECT_EQ(Dictation::prepare("en", missing), std::nullopt);
}

TEST_F(DictationFile, AnUnsupportedLanguageOrAFailureAnswersNothing) {
  ScriptedSpeech speech;
  EXPECT_EQ(Dictation::transcribe(file, "fr", speech), std::nullopt);
  EXPECT_EQ(Dictation::words(file, "fr", speech), std::nullopt);
  EXPECT_TRUE(speech.fed->blocks.empty());
  EXPECT_EQ(Dictation::transcribe(folder.path / "missing.wav", "en", speech), std::nullopt);
  speech.failAnalysis = true;
  EXPECT_EQ(Dictation::words(file, "en", speech), std::nullopt);
  speech.failAnalysis = false;
  speech.rate = 0;  // no audio format
  EXPECT_EQ(Dictation::transcribe(file, "en", speech), std::nullopt);
}

TEST_F(DictationFile, TheFileIsFedInBlocksOfOneSecondMixedToOneChannel) {
  ScriptedSpeech speech;
  EXPECT_EQ(Dictation::transcribe(file, "en", speech), "");  // no final result: empty, not nothing
  EXPECT_EQ(Dictation::words(file, "en-US", speech), std::vector<TimedWord>{});
  std::lock_guard held(speech.fed->lock);
  // Both calls above are in the record: 120000 frames give 48000 + 48000 + 24000, then the same
  // three blocks again.
  EXPECT_EQ(speech.fed->blocks, (std::vector<std::int64_t>{48000, 48000, 24000, 48000, 48000, 24000}));
  EXPECT_TRUE(speech.fed->finished);
  ASSERT_GT(speech.fed->samples.size(), 100u);
  // Mono sample 100 comes from frame 100, whose channels are the interleaved samples 200 and 201.
  float left = 0.1f * std::sin(200.0f * 0.01f), right = 0.1f * std::sin(201.0f * 0.01f);
  EXPECT_NEAR(speech.fed->samples[100], (left + right) / 2, 2e-6);
}

TEST_F(DictationFile, OnlyFinalResultsCountAndWhiteSpaceCollapses) {
  ScriptedSpeech speech;
  speech.script = {{0, result({untimed("Hello  there")})},
                   {50000, result({untimed("not said")}, false)},
                   {100000, result({untimed(" world")})}};
  EXPECT_EQ(Dictation::transcribe(file, "en", speech), "Hello there world");
  EXPECT_FALSE(speech.lastOptions.timed);
  speech.script = {{0, result({timed("Hello", 0.5, 0.25)})}, {10, result({timed("guess", 1, 1)}, false)}};
  // The start is 0.5 * 48000 = 24000 and the end (0.5 + 0.25) * 48000 = 36000.
  EXPECT_EQ(Dictation::words(file, "en", speech), (std::vector<TimedWord>{{"Hello", 24000, 36000}}));
  EXPECT_TRUE(speech.lastOptions.timed);
}

// A timed run of several words is divided by visible characters, spaces not counted: "New York"
// lasts 48000 frames over 7 letters, so "New" ends at 96000 + 48000 * 3 / 7 = 116571. An accent
// counts with its letter, so the grapheme case splits 3 to 1. An untimed run joins the word before
// it without moving its end, even across results, and is dropped when no word came before.
TEST(Dictation, TimedWordsShareARunsTimeByCharacters) {
  struct Case {
    const char* name;
    std::vector<SpeechResult> finals;
    std::vector<TimedWord> words;
  };
  const Case cases[] = {
      {"two words", {result({timed("New York", 2, 1)})}, {{"New", 96000, 116571}, {"York", 116571, 144000}}},
      {"punctuation joins", {result({timed("Hello", 1, 0.5), untimed(",")})}, {{"Hello,", 48000, 72000}}},
      {"untimed start dropped", {result({untimed("Um"), timed("yes", 0, 0.1)})}, {{"yes", 0, 4800}}},
      {"zero duration stays a word", {result({timed("a", 0, 0.1), timed("b", 1, 0)})}, {{"a", 0, 4800}, {"b", 48000, 48000}}},
      {"spaces only", {result({timed("  ", 0, 1), timed("go", 1, 1)})}, {{"go", 48000, 96000}}},
      {"graphemes",
       {result({timed("e\xCC\x81t\xC3\xA9 x", 0, 1)})},
       {{"e\xCC\x81t\xC3\xA9", 0, 36000}, {"x", 36000, 48000}}},
      {"across results",
       {result({timed("one", 0, 1)}), result({untimed("!"), timed("two", 2, 1)})},
       {{"one!", 0, 48000}, {"two", 96000, 144000}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Dictation::timedWords(c.finals), c.words) << c.name;
}

TEST(Dictation, FramesOfTimesAreTruncatedAndHeld) {
  EXPECT_EQ(Dictation::framesOf(2.5), 120000);
  EXPECT_EQ(Dictation::framesOf(1.0 / 48000 * 0.999), 0);
  // Both limits are tried with values that no 64-bit frame number can hold; converting such a
  // double directly is undefined in C++.
  EXPECT_EQ(Dictation::framesOf(1e300), VezuveVor::timeLimit);
  EXPECT_EQ(Dictation::framesOf(-1e300), -VezuveVor::timeLimit);
  EXPECT_EQ(Dictation::framesOf(std::nan("")), 0);
}

TEST(Dictation, LanguageOfAText) {
  EXPECT_EQ(Dictation::language("Bugün hava çok güzel"), "tr");
  EXPECT_EQ(Dictation::language("This is a sentence written in plain English."), "en");
  EXPECT_EQ(Dictation::language("שלום עולם, מה שלומך היום? אני בסדר גמור"), "he");
  EXPECT_EQ(Dictation::language(""), std::nullopt);
  EXPECT_EQ(Dictation::language("123 456 !?"), std::nullopt);
  EXPECT_EQ(Dictation::language("Bugün hava çok güzel \xff\xfe"), "tr");  // broken UTF-8 at the end
}
