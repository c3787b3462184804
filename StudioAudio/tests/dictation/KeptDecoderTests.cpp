// The built-in recogniser's decoder kept loaded between transcribers while the speech is held:
// a transcriber that takes it hears every file as one with a newly loaded decoder does.
#include <gtest/gtest.h>

#include "../StudioTestSupport.hpp"
#include "DictationFiles.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/PocketSphinxSpeech.hpp"

using namespace StudioAudio;
namespace fs = std::filesystem;

namespace {

struct Spoken : ::testing::Test {
  DictationTest::Folder folder;
  fs::path first = folder.path / "first.wav";
  fs::path second = folder.path / "second.wav";
  PocketSphinxSpeech speech;

  void SetUp() override {
    if (!speech.installed("en-US")) GTEST_SKIP() << "pocketsphinx or its English model is missing";
    if (!StudioTest::speakHeard("Welcome back to the show. Tonight we talk about radio made at the kitchen table.",
                                first) ||
        !StudioTest::speakHeard("Thanks for having me. I started with one microphone and a borrowed laptop.", second))
      GTEST_SKIP() << "festival, its HTS voice or sox is missing";
  }
  // Each word with its frames, "welcome@42000-64800".
  std::vector<std::string> words(const fs::path& file, const Speech& with) {
    const auto heard = Dictation::words(file, "en", with);
    EXPECT_TRUE(heard.has_value()) << file;
    std::vector<std::string> out;
    for (const auto& word : heard.value_or(std::vector<VezuveVor::TimedWord>{}))
      out.push_back(word.text + "@" + std::to_string(word.start) + "-" + std::to_string(word.end));
    return out;
  }
};

}  // namespace

TEST_F(Spoken, AKeptDecoderHearsEachFileAsANewOneDoes) {
  // Each file by a decoder of its own, loaded for it.
  const auto first1 = words(first, PocketSphinxSpeech());
  const auto second1 = words(second, PocketSphinxSpeech());
  ASSERT_GE(first1.size(), 8u);
  ASSERT_GE(second1.size(), 8u);

  const auto held = speech.hold();
  EXPECT_EQ(words(second, speech), second1);
  // The cepstral mean the decoder learned of the second file is not taken on into the first.
  EXPECT_EQ(words(first, speech), first1);
  EXPECT_EQ(words(second, speech), second1);
  EXPECT_EQ(words(first, speech), first1);
  EXPECT_EQ(speech.loads(), 1u) << "the one decoder heard all four";
}

TEST_F(Spoken, ADecoderLeftInTheMiddleOfAnUtteranceIsKeptAndHearsAsANewOne) {
  const auto first1 = words(first, PocketSphinxSpeech());
  ASSERT_GE(first1.size(), 8u);
  const auto held = speech.hold();
  {
    // Half of the second file, as live dictation hears a take it is then told to stop.
    auto transcriber = speech.transcriber("en-US", {.timed = false, .volatileResults = true});
    ASSERT_TRUE(transcriber);
    const auto samples = DictationTest::readAll(second);
    std::vector<float> heard;
    for (std::size_t i = 0; i < samples.size() / 2; i += 3) heard.push_back(samples[i]);  // 48 kHz to 16 kHz
    ASSERT_TRUE(transcriber->analyze(heard));
  }
  EXPECT_EQ(words(first, speech), first1);
  EXPECT_EQ(speech.loads(), 1u);
}

TEST_F(Spoken, WithoutAHoldEveryTranscriberLoadsItsOwnAndTheLastHoldFreesTheKeptOne) {
  const auto first1 = words(first, speech);
  EXPECT_EQ(words(first, speech), first1);
  EXPECT_EQ(speech.loads(), 2u) << "nothing is kept while the speech is not held";
  {
    const auto held = speech.hold();
    const auto again = speech.hold();
    EXPECT_EQ(words(first, speech), first1);
    EXPECT_EQ(words(first, speech), first1);
    EXPECT_EQ(speech.loads(), 3u);
  }
  EXPECT_EQ(words(first, speech), first1);
  EXPECT_EQ(speech.loads(), 4u) << "the kept decoder went with the last hold";
}
