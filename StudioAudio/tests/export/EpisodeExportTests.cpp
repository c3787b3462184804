/*
 * Runs episodes made of generated tones through SourceSet and exportEpisode. SourceSet opens
 * source files into numbered slots in sync, and arrangement then turns a compiled plan into
 * segments that refer to those slots, so sync has to come first. The set keeps its slots between
 * calls, which makes the order of the steps in these tests part of what they check. The export
 * test measures the finished file with ffmpeg or looks at the error it gets.
 */
#include <gtest/gtest.h>

#include "StudioAudio/export/EpisodeExport.hpp"
#include "StudioAudio/mix/SourceSet.hpp"
#include "../StudioPackage.hpp"
#include "../StudioTestSupport.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/mix/Plan.hpp"

using namespace StudioAudio;
using namespace StudioTest;
using namespace VezuveVor;

namespace {

TEST(SourceSet, SyncOpensEachSourceOnceAndRetriesWhenTheSourcesChange) {
  Studio studio;
  const Source a = studio.add("a", tone(4800, 200, 0.1), 0);
  // Both copies get their own id, since sources are told apart by id. One names a file that does
  // not exist yet, the other a path that leads out of the package.
  Source lost = a;
  lost.id = EntityID::make('s');
  lost.file = "media/none.caf";
  Source outside = a;
  outside.id = EntityID::make('s');
  outside.file = "../a.caf";
  studio.episode.sources.push_back(lost);
  studio.episode.sources.push_back(outside);
  SourceSet set;
  EXPECT_EQ(set.sync(studio.episode, studio.package), (std::vector<EntityID>{lost.id, outside.id}));
  EXPECT_EQ(set.sync(studio.episode, studio.package), (std::vector<EntityID>{lost.id, outside.id}));
  // 4095 marks a source without an open file. The list follows the order of the episode's sources.
  EXPECT_EQ(set.slots(studio.episode), (std::vector<std::uint32_t>{0, 4095, 4095}));
  // The missing file appears and the source list changes: the failed sources are tried again.
  fs::copy_file(studio.package.media() / "a.caf", studio.package.media() / "none.caf");
  Source b = a;
  b.id = EntityID::make('s');
  studio.episode.sources.push_back(b);
  EXPECT_EQ(set.sync(studio.episode, studio.package), (std::vector<EntityID>{outside.id}));
  EXPECT_EQ(set.slots(studio.episode), (std::vector<std::uint32_t>{0, 1, 4095, 2}));
  // Asked for by path, the file gets a further slot although two sources already have it open.
  // Asking again returns that same slot.
  EXPECT_EQ(set.slot(studio.package.media() / "a.caf").value(), 3u);
  EXPECT_EQ(set.slot(studio.package.media() / "a.caf").value(), 3u);
  EXPECT_EQ(set.slot(studio.package.media() / "nothing.caf").error(), AudioCore::AudioError::io);
}

TEST(SourceSet, ArrangementsSwapInOrLiftProcessedFilesAndLetGoOfDeletedOnes) {
  Studio studio;
  const Source a = studio.add("a", tone(4800, 200, 0.1), 0);
  const Source b = studio.add("b", tone(4800, 300, 0.1), 1);
  ASSERT_TRUE(makeTake(studio.dir.path / "a.clean.caf", tone(4800, 200, 0.2), 2));
  const Plan plan = studio.episode.compile({});
  ASSERT_EQ(plan.segments.size(), 2u);
  SourceSet set;
  set.sync(studio.episode, studio.package);
  const MadeSound made{studio.dir.path / "a.clean.caf", 2.0f};
  struct Case {
    SoundPlay play;
    std::vector<std::uint32_t> slots;
    std::vector<float> gains;
  };
  // With the flag false, the source keeps its own file and the plan's gain is multiplied by 2.
  // With it true, the processed file plays instead from slot 2, the next after the two sources,
  // and the gain stays as planned. If the processed file cannot be opened, the source falls back
  // to its own file and the 3.0 is not applied either.
  const Case cases[] = {
      {SoundPlay::none(), {0, 1}, {1.0f, 1.0f}},
      {SoundPlay{{{a.id, made}}, false}, {0, 1}, {2.0f, 1.0f}},
      {SoundPlay{{{a.id, made}}, true}, {2, 1}, {1.0f, 1.0f}},
      {SoundPlay{{{a.id, made}}, true}, {2, 1}, {1.0f, 1.0f}},  // the processed file keeps its slot
      {SoundPlay{{{b.id, MadeSound{studio.dir.path / "gone.caf", 3.0f}}}, true}, {0, 1}, {1.0f, 1.0f}},
  };
  for (const auto& c : cases) {
    const AudioCore::Arrangement arrangement = set.arrangement(plan, studio.episode, c.play);
    ASSERT_EQ(arrangement.segments.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(arrangement.segments[i].source, c.slots[i]);
      EXPECT_EQ(arrangement.segments[i].gain, plan.segments[i].gain * c.gains[i]);
      EXPECT_EQ(arrangement.segments[i].level_count, 0u);
      EXPECT_EQ(arrangement.segments[i].start, plan.segments[i].start);
      EXPECT_EQ(arrangement.segments[i].fade_in, plan.segments[i].fadeIn);
    }
    EXPECT_EQ(arrangement.length, plan.length);
  }
  EXPECT_TRUE(set.letGo(SoundPlay::none()).empty());  // out of play but still on disk
  fs::remove(made.file);
  // The slot is given up once the file is gone from disk, and it is reported a single time, so the
  // next call answers with an empty list.
  EXPECT_EQ(set.letGo(SoundPlay::none()), std::vector<std::uint32_t>{2});
  EXPECT_TRUE(set.letGo(SoundPlay::none()).empty());
}

TEST(EpisodeExport, ExportsTheCompiledMixOrSaysWhyNot) {
  Studio studio;
  const fs::path out = studio.dir.path / "Exports";
  fs::create_directories(out);
  EXPECT_EQ(exportEpisode(studio.episode, studio.package, {}, out / "x.wav", ExportFormat::wav).error().kind,
            ExportError::Kind::nothingToExport);
  const Source a = studio.add("a", tone(96000, 220, 0.1), 0);
  studio.add("b", tone(96000, 330, 0.05), 1);
  auto report = exportEpisode(studio.episode, studio.package, {}, out / "Talk.wav", ExportFormat::wav);
  ASSERT_TRUE(report.has_value()) << report.error().description();
  EXPECT_NEAR(ffmpegLoudness(out / "Talk.wav").integrated, -16.0, 0.5);

  fs::remove(studio.package.media() / "a.caf");
  // One missing source stops the whole export, though b could still be mixed, and the error names
  // that source.
  auto missing = exportEpisode(studio.episode, studio.package, {}, out / "Talk.m4a", ExportFormat::m4a);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), ExportError::missing(a.id));
  EXPECT_FALSE(fs::exists(out / "Talk.m4a"));

  struct Case {
    std::optional<StudioSound> sound;
    ExportTarget target;
  };
  StudioSound quiet = StudioSound::standard();
  // The setting is in hundredths: -2300 becomes a target of -23.0.
  quiet.target = -2300;
  StudioSound off = quiet;
  off.loudness = false;
  // Without sound settings the target is -16. Turning loudness off leaves no target at all, even
  // though the settings still hold -2300.
  const Case targets[] = {{std::nullopt, {-16.0}}, {quiet, {-23.0}}, {off, {}}};
  for (const auto& c : targets) {
    studio.episode.sound = c.sound;
    EXPECT_EQ(exportTarget(studio.episode), c.target);
  }
}

}  // namespace
