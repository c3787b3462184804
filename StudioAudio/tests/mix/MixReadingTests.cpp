/*
 * Measures whole episodes with measureMix and the recordings on a track with measureVoices, and
 * compares the figures with targets, a real export and direct file measurements. Studio holds the
 * episode and its package; add stores samples as a take and puts it on a numbered track, and
 * results are looked up by that track's id. Some tests change the episode or its files between
 * calls, so the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "StudioAudio/export/EpisodeExport.hpp"
#include "StudioAudio/export/ExportFinishing.hpp"
#include "StudioAudio/mix/MixReading.hpp"
#include "../StudioPackage.hpp"
#include "../StudioTestSupport.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"

using namespace StudioAudio;
using namespace StudioTest;
using namespace VezuveVor;

namespace {

TEST(MixReading, ReadsTheMixBeforeAndAfterFinishingWithVoicesAndShape) {
  Studio studio;
  studio.add("a", tone(96000, 220, 0.05), 0);
  studio.add("b", tone(96000, 330, 0.02), 1);
  auto reading = measureMix(studio.episode, studio.package, {}, {});
  ASSERT_TRUE(reading.has_value()) << reading.error().description();
  EXPECT_NEAR(reading->after.integrated, -16.0, 0.2);
  EXPECT_LE(reading->after.truePeak, -1.1);
  EXPECT_LT(reading->before.integrated, -20.0);
  // The shape has 160 values for this mix and for the 100-frame one below, scaled so that the
  // largest is 1.0.
  ASSERT_EQ(reading->shape.size(), 160u);
  EXPECT_DOUBLE_EQ(*std::ranges::max_element(reading->shape), 1.0);
  ASSERT_EQ(reading->voices.size(), 2u);
  const double a = reading->voices.at(studio.episode.tracks[0].id);
  const double b = reading->voices.at(studio.episode.tracks[1].id);
  // Amplitude 0.05 against 0.02 is a difference of about 8 dB, which fixes the order of the two
  // voices.
  EXPECT_GT(a, b);
  EXPECT_LT(a, -16.0);

  StudioSound off = StudioSound::standard();
  off.on = false;
  off.loudness = false;
  studio.episode.sound = off;
  // With sound and loudness both off, no gain raises the mix to -16, so its figure after finishing
  // falls to the earlier reading's figure before it.
  auto limitedOnly = measureMix(studio.episode, studio.package, {}, {});
  ASSERT_TRUE(limitedOnly.has_value());
  EXPECT_NEAR(limitedOnly->after.integrated, reading->before.integrated, 0.1);
}

// Where the limiter leaves the mix alone, the reading after is the mix's own moved by the gain;
// the export's written pass (limited and measured for real) reads the same.
TEST(MixReading, AfterWithoutLimitingReadsAsTheLimitedPass) {
  Studio studio;
  // A sine peaks only 3 dB above its RMS level, so tones this quiet can be raised to -16 with
  // their peaks still well below the limiter's ceiling.
  studio.add("a", tone(48000 * 6, 220, 0.05), 0);
  studio.add("b", tone(48000 * 4, 330, 0.01), 1, 48000 * 5);
  auto reading = measureMix(studio.episode, studio.package, {}, {});
  ASSERT_TRUE(reading.has_value()) << reading.error().description();
  const fs::path out = studio.dir.path / "Exports";
  fs::create_directories(out);
  auto report = exportEpisode(studio.episode, studio.package, {}, out / "Talk.wav", ExportFormat::wav);
  ASSERT_TRUE(report.has_value()) << report.error().description();
  const AudioCore::Loudness& limited = report->loudness;
  EXPECT_NEAR(reading->after.integrated, limited.integrated, 0.01);
  EXPECT_NEAR(reading->after.truePeak, limited.truePeak, 0.01);
  EXPECT_NEAR(reading->after.samplePeak, limited.samplePeak, 0.01);
  EXPECT_NEAR(reading->after.range, limited.range, 0.01);
  EXPECT_NEAR(reading->after.floor, limited.floor, 0.01);
  EXPECT_NEAR(reading->after.echo, limited.echo, 0.01);
}

TEST(MixReading, SilentEmptyAndBrokenMixes) {
  Studio studio;
  // An episode without recordings is an error, while one holding 100 silent frames gives a
  // reading: no finite loudness, and a shape of zeros, since there is no largest value to scale
  // by.
  EXPECT_EQ(measureMix(studio.episode, studio.package, {}, {}).error().kind, ExportError::Kind::nothingToExport);
  studio.add("quiet", std::vector<float>(100 * 2, 0.0f), 0);
  auto silent = measureMix(studio.episode, studio.package, {}, {});
  ASSERT_TRUE(silent.has_value());
  EXPECT_FALSE(std::isfinite(silent->after.integrated));
  EXPECT_EQ(silent->shape, std::vector<double>(160, 0.0));
  EXPECT_FALSE(std::isfinite(silent->voices.at(studio.episode.tracks[0].id)));
  const Source lost = studio.add("lost", tone(4800, 200, 0.1), 1);
  fs::remove(studio.package.media() / "lost.caf");
  EXPECT_EQ(measureMix(studio.episode, studio.package, {}, {}).error(), ExportError::missing(lost.id));
  std::stop_source stop;
  stop.request_stop();
  // A readable file goes back under the lost name, so the missing source can no longer be the
  // error and the stop is what ends the call.
  fs::copy_file(studio.package.media() / "quiet.caf", studio.package.media() / "lost.caf");
  EXPECT_EQ(measureMix(studio.episode, studio.package, {}, {}, stop.get_token()).error().kind,
            ExportError::Kind::cancelled);
}

TEST(MixReading, VoicesFoldTheWorstOfEachTracksRecordings) {
  Studio studio;
  std::vector<float> noisy = tone(48000 * 3, 200, 0.3);
  // Adds a repeating pattern from 0 to just under 0.01: i = 1 gives 7919 % 200 = 119, so 0.01 *
  // 119 / 200 = 0.00595. Unlike random noise it is the same in each run.
  for (std::size_t i = 0; i < noisy.size(); ++i) noisy[i] += 0.01f * static_cast<float>((i * 7919) % 200) / 200.0f;
  studio.add("clean", tone(48000 * 3, 250, 0.3), 0);
  studio.add("noisy", noisy, 0, 48000 * 3);
  auto voices = measureVoices(studio.episode, studio.package);
  ASSERT_TRUE(voices.has_value());
  ASSERT_EQ(voices->size(), 1u);
  const auto& track = voices->at(studio.episode.tracks[0].id);
  const AudioCore::Loudness clean = *Finishing::measureFile(studio.package.media() / "clean.caf");
  const AudioCore::Loudness noisier = *Finishing::measureFile(studio.package.media() / "noisy.caf");
  // For each figure the larger value counts as the worse one and is chosen separately, so floor
  // and echo may come from different recordings.
  EXPECT_EQ(track.floor, std::max(clean.floor, noisier.floor));
  EXPECT_EQ(track.range, std::max(clean.range, noisier.range));
  EXPECT_EQ(track.echo, std::max(clean.echo, noisier.echo));
}

}  // namespace
