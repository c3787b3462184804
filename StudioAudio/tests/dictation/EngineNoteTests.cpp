// An engine that ends the process while it hears: the stretch of the recording it was hearing is
// said on stderr first, and the process still ends as the abort would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "DictationFiles.hpp"
#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioAudio/dictation/EngineNote.hpp"
#include "StudioAudio/dictation/Speech.hpp"

namespace engine_note_tests {
namespace {

namespace S = StudioAudio;

// A recogniser whose engine aborts while hearing the second piece of a recording.
class AbortingSpeech final : public S::Speech {
  class Hearer final : public S::Transcriber {
   public:
    int sampleRate() const override { return 16000; }
    bool analyze(std::span<const float>) override { return true; }
    bool finish() override {
      if (++pieces_ == 2) std::abort();
      return true;
    }
    std::optional<std::vector<S::SpeechResult>> results() override { return std::vector<S::SpeechResult>{}; }

   private:
    int pieces_ = 0;
  };

 public:
  std::optional<std::string> supportedLocale(std::string_view) const override { return "en"; }
  bool installed(std::string_view) const override { return true; }
  std::unique_ptr<S::Transcriber> transcriber(std::string_view, S::Transcriber::Options) const override {
    return std::make_unique<Hearer>();
  }
  PieceLengths pieceLengths() const override { return {20 * 48000, 25 * 48000, 48000 / 2}; }
};

// The recording of the abort test, made and removed by the test's own process. The death test
// runs the test's body again in a child, which ends by the abort: the child reads the parent's
// recording rather than making a folder of its own, which nothing would remove.
struct AbortedRecording {
  std::filesystem::path file;
  std::optional<DictationTest::Folder> folder;
  AbortedRecording() {
    const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const auto named = std::filesystem::temp_directory_path() /
                       ("corvane-engine-note-" + std::to_string(child ? ::getppid() : ::getpid()));
    file = named / "long.wav";
    if (child) return;
    // A private folder, under the name the child finds.
    folder.emplace();
    std::filesystem::remove_all(named);
    std::filesystem::rename(folder->path, named);
    folder->path = named;
    // A minute of a steady tone: no pause, so it is cut every 25 s.
    std::vector<float> samples(60 * 48000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.2f * float((i / 40) % 2) - 0.1f;
    DictationTest::writeWav(file, 1, samples);
  }
};

TEST(EngineNote, AnAbortWhileHearingSaysWhichPartOfTheRecordingItWas) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the engine's threads may be running
  const AbortedRecording recording;
  const auto& file = recording.file;
  const AbortingSpeech speech;
  EXPECT_EXIT(
      {
        S::EngineNote::sayOnAbort("engine failed while hearing ", " to ", " of the recording");
        (void)S::Dictation::words(file, "en", speech);
      },
      ::testing::KilledBySignal(SIGABRT), "engine failed while hearing 0:2[0-9] to 0:[45][0-9] of the recording");
  EXPECT_FALSE(S::EngineNote::now().has_value());
}

TEST(EngineNote, TimesAreMinutesAndSecondsOrHours) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::pair<S::EngineNote::Stretch, std::string> cases[] = {
      {{157 * 48000, 182 * 48000}, "at 2:37 to 3:02\\."},
      {{3725 * 48000 + 5, 3750 * 48000}, "at 1:02:05 to 1:02:30\\."},
  };
  for (const auto& [stretch, said] : cases) {
    EXPECT_EXIT(
        {
          S::EngineNote::sayOnAbort("at ", " to ", ".");
          S::EngineNote::hearing(stretch);
          std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), said);
  }
  // Nothing noted: the abort says nothing of its own.
  EXPECT_EXIT(
      {
        S::EngineNote::sayOnAbort("at ", " to ", ".");
        S::EngineNote::done();
        std::fputs("plain", stderr);
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "^plain$");
}

}  // namespace
}  // namespace engine_note_tests
