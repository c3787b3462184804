// Measuring the mix: its states (not ready, failed processing, nothing to export, a failed or
// cancelled measurement), the settle that merges quick edits, results overtaken by a newer
// snapshot, and the numbers against ffmpeg's ebur128 on an export of an episode of two voices.
#include "MixFixture.hpp"

#include "Finished.hpp"
#include "StudioAudio/export/EpisodeExport.hpp"

#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace Corvane;
using MixTesting::MixEpisode;
using Kind = MixData::Reading::Kind;
using StudioAudio::ExportError;
using StudioAudio::MixReading;

struct Measuring : testing::Test {
  MixEpisode fixture{1};
  std::atomic<int> calls = 0;
  std::function<std::expected<MixReading, ExportError>(const VezuveVor::Episode&, std::stop_token)> answer =
      [](const VezuveVor::Episode& episode, std::stop_token) -> std::expected<MixReading, ExportError> {
    MixReading reading;
    reading.shape = {double(episode.title.size())};
    return reading;
  };

  MixData::Work work(std::chrono::milliseconds settle = std::chrono::milliseconds(30)) {
    auto work = MixData::Work::studio();
    work.mix = [this](const VezuveVor::Episode& episode, auto&&, auto&&, auto&&, std::stop_token stop) {
      ++calls;
      return answer(episode, stop);
    };
    work.settle = settle;
    return work;
  }
  static void measureOnce(MixData& mix) { CorvaneTesting::finished(mix.measure()); }
};

TEST_F(Measuring, AFailedProcessingRunFailsWithoutMeasuring) {
  fixture.silentTake(0);  // its file does not exist, so Studio sound cannot be made of it
  fixture.episode.sound = VezuveVor::StudioSound::standard();
  MixData mix(fixture.open(), {}, work());
  mix.episode()->makeSound();
  ASSERT_TRUE(EpisodeTesting::until(
      [&] { return mix.episode()->sound()->state().kind == SoundWorks::State::Kind::failed; }));
  EXPECT_TRUE(mix.measured().failed);
  measureOnce(mix);
  EXPECT_EQ(mix.reading().kind, Kind::failed);
  EXPECT_EQ(calls, 0);
}

TEST_F(Measuring, WhileTheProcessedSoundIsNotReadyTheReadingStaysMeasuring) {
  fixture.silentTake(0);
  fixture.episode.sound = VezuveVor::StudioSound::standard();
  MixData::Start start;
  start.reading = {Kind::empty};
  MixData mix(fixture.open(), start, work());
  // Every thread of the pool is held, so the processed sound is still being made when measured:
  // free, its making fails at once (there is no file) and may have failed already.
  std::promise<void> hold;
  const std::shared_future<void> held = hold.get_future().share();
  QThreadPool* pool = QThreadPool::globalInstance();
  for (int k = 0; k < pool->maxThreadCount(); ++k) pool->start([held] { held.wait(); });
  mix.episode()->makeSound();
  measureOnce(mix);
  EXPECT_FALSE(mix.measured().ready);
  EXPECT_EQ(mix.reading().kind, Kind::measuring);
  EXPECT_EQ(calls, 0);
  hold.set_value();
  pool->waitForDone();
}

TEST_F(Measuring, TheMeasurementsOutcomesAndAModelThatDoesNotMeasure) {
  struct Case {
    std::optional<ExportError> error;
    Kind kind;
  };
  for (const Case& c : {Case{std::nullopt, Kind::measured}, Case{ExportError::nothing(), Kind::empty},
                        Case{ExportError::unreadableSource(), Kind::failed},
                        Case{ExportError::missing(VezuveVor::EntityID::make('s')), Kind::failed},
                        Case{ExportError::cancel(), Kind::measuring}}) {
    answer = [&](const VezuveVor::Episode&, std::stop_token) -> std::expected<MixReading, ExportError> {
      if (c.error) return std::unexpected(*c.error);
      return MixReading{};
    };
    MixData mix(fixture.open(), {}, work());
    measureOnce(mix);
    EXPECT_EQ(mix.reading().kind, c.kind) << (c.error ? c.error->description() : "measured");
  }
  MixData::Start still;
  still.measures = false;
  still.reading = {Kind::empty};
  MixData idle(fixture.open(), still, work());
  measureOnce(idle);
  EXPECT_EQ(idle.reading().kind, Kind::empty);
}

TEST_F(Measuring, NothingToExportInAnEmptyEpisodeReadsEmpty) {
  MixData mix(fixture.open());
  mix.appear();
  ASSERT_TRUE(EpisodeTesting::until([&] { return mix.reading().kind != Kind::measuring; }));
  EXPECT_EQ(mix.reading().kind, Kind::empty);
  mix.disappear();
}

TEST_F(Measuring, QuickEditsMergeIntoOneMeasurementOfTheLatestDocument) {
  MixData mix(fixture.open(), {}, work(std::chrono::milliseconds(150)));
  mix.appear();
  for (const char* title : {"A", "Bb", "Ccc"}) {
    ASSERT_TRUE(mix.episode()->apply(VezuveVor::Edit::rename(title), Change::rename));
    QTest::qWait(20);
  }
  ASSERT_TRUE(EpisodeTesting::until([&] { return mix.reading().kind == Kind::measured; }));
  EXPECT_EQ(mix.reading().measured->shape, std::vector<double>{3.0});
  QTest::qWait(200);
  EXPECT_EQ(calls, 1) << "the settle merged them";
  mix.disappear();
}

TEST_F(Measuring, AResultOvertakenByANewerSnapshotNeverReachesTheReading) {
  std::atomic<bool> release = false;
  answer = [&](const VezuveVor::Episode& episode, std::stop_token) -> std::expected<MixReading, ExportError> {
    // The first measurement is slow and ignores its stop: its result comes after the edit.
    if (episode.title == "Mix")
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    MixReading reading;
    reading.shape = {double(episode.title.size())};
    return reading;
  };
  MixData mix(fixture.open(), {}, work());
  mix.appear();
  ASSERT_TRUE(EpisodeTesting::until([&] { return calls == 1; }));
  ASSERT_TRUE(mix.episode()->apply(VezuveVor::Edit::rename("Renamed"), Change::rename));
  ASSERT_TRUE(EpisodeTesting::until([&] { return mix.reading().kind == Kind::measured; }));
  EXPECT_EQ(mix.reading().measured->shape, std::vector<double>{7.0});
  release = true;
  QThreadPool::globalInstance()->waitForDone();
  QTest::qWait(50);
  EXPECT_EQ(mix.reading().measured->shape, std::vector<double>{7.0}) << "the older result was dropped";
  mix.disappear();
  const auto before = calls.load();
  ASSERT_TRUE(mix.episode()->apply(VezuveVor::Edit::rename("Gone"), Change::rename));
  QTest::qWait(100);
  EXPECT_EQ(calls, before) << "the screen went: nothing is measured";
}

// The real measurement of two spoken voices against ffmpeg's ebur128: the finished export at
// -16 LUFS and each voice on its own, exported as processed and finished with the same gain.
TEST(MixPeer, TheReadingAgreesWithFfmpegOnTheExportedEpisodeAndEachVoice) {
  MixEpisode fixture(2);
  MIX_SPOKEN_OR_SKIP(fixture);
  fixture.episode.sound = VezuveVor::StudioSound::standard();
  MixData mix(fixture.open());
  mix.appear();
  // Studio sound is made for both voices first, then the mix is measured.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mix.reading().kind != Kind::measuring; }, 120000));
  ASSERT_EQ(mix.reading().kind, Kind::measured);
  const MixReading reading = *mix.reading().measured;
  mix.disappear();

  const auto& episode = mix.episode()->episode();
  const auto& package = mix.episode()->package();
  const auto exported = [&](const VezuveVor::Episode& what, const std::string& name) {
    const auto file = fixture.dir.path / (name + ".wav");
    auto report = StudioAudio::exportEpisode(what, package, mix.episode()->activity(), file,
                                             StudioAudio::ExportFormat::wav);
    EXPECT_TRUE(report) << name << ": " << (report ? "" : report.error().description());
    return StudioTest::ffmpegLoudness(file);
  };
  const auto finished = exported(episode, "finished");
  EXPECT_NEAR(finished.integrated, -16.0, 0.5);
  EXPECT_NEAR(finished.integrated, reading.after.integrated, 0.2);

  // The same mix unfinished gives the finishing gain; each voice alone unfinished, plus that
  // gain, is the voice's loudness in the finished mix.
  auto unfinishedEpisode = episode;
  unfinishedEpisode.sound->loudness = false;
  const double gain = finished.integrated - exported(unfinishedEpisode, "unfinished").integrated;
  for (std::size_t lane = 0; lane < 2; ++lane) {
    auto alone = unfinishedEpisode;
    alone.tracks[1 - lane].muted = true;
    const auto voice = exported(alone, "voice" + std::to_string(lane));
    const auto& id = episode.tracks[lane].id;
    ASSERT_TRUE(reading.voices.contains(id));
    EXPECT_NEAR(reading.voices.at(id), voice.integrated + gain, 0.2) << "voice " << lane;
  }
}

}  // namespace
