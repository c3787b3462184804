// The scripted runs' parts without a window: the test episode built in a temporary folder (its
// tracks, takes, clips and cuts; reuse; an unreadable or half-built package; the voice file gone),
// the synthetic voice, the exerciser's phases on a bare canvas, the burners and the soak's line.
#include "Burners.hpp"
#include "Exercise.hpp"
#include "Startup.hpp"
#include "TestEpisode.hpp"
#include "TimelineCanvas.hpp"

#include "MeasureReport.hpp"
#include "AudioCore/FileWriter.hpp"
#include "StudioTestSupport.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <set>

using namespace Corvane;
namespace fs = std::filesystem;
using VezuveVor::Track;

namespace {

// A short "hour" that keeps every proportion: 9 seconds.
constexpr std::int64_t hour = 432000;

// Writes the samples of each case as a mono WAV named after its raw value and lists it with its
// path and length. With one channel the number of samples is also the number of frames. The check
// is an EXPECT because an ASSERT returns nothing and would not compile in a function that gives a
// value.
QList<SoundLibrary::Sound> starterSounds(const fs::path& folder, std::initializer_list<StarterSound::Case> cases) {
  QList<SoundLibrary::Sound> sounds;
  for (const StarterSound::Case c : cases) {
    const StarterSound sound(c);
    const fs::path wav = folder / (std::string(sound.rawValue()) + ".wav");
    const auto samples = sound.samples();
    auto writer = AudioCore::FileWriter::open(wav, AudioCore::FileWriter::Kind::Wav(), 1);
    EXPECT_TRUE(writer && writer->write(samples.data(), std::int64_t(samples.size())) && writer->close());
    sounds.append({sound, QString::fromStdString(wav.string()), std::int64_t(samples.size()), {}});
  }
  return sounds;
}

// Counts the entries in the system's temporary folder that match the voice file's pattern. The
// test compares two counts rather than expecting zero, since another run may have files of its own
// there.
std::size_t tempVoices() {
  std::size_t count = 0;
  for (const QString& name : QDir(QDir::tempPath()).entryList({QStringLiteral("corvane-test-voice-*")}, QDir::AllEntries))
    (void)name, ++count;
  return count;
}

TEST(TestEpisode, TheEpisodeItsReuseAndHalfBuiltOnes) {
  StudioTest::TempDir dir;
  const std::size_t voicesBefore = tempVoices();
  // Six sounds and the voice file make the seven sources expected further down.
  const auto all = starterSounds(dir.path, {StarterSound::sundayLoop, StarterSound::warmRoomTone, StarterSound::softWhoosh,
                                            StarterSound::riser, StarterSound::softSting, StarterSound::pageTurn});
  const fs::path library = dir.path / "library";
  const auto made = TestEpisode::make(library, all, hour);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(made->filename(), "Test episode.corvane");
  EXPECT_EQ(tempVoices(), voicesBefore) << "the voice file is gone";
  EXPECT_FALSE(fs::exists(library / ".Test episode.corvane.building"));
  auto episode = VezuveVor::EpisodePackage{*made}.read();
  ASSERT_TRUE(episode);
  ASSERT_EQ(episode->tracks.size(), 5u);
  EXPECT_EQ(episode->tracks[3].kind, Track::Kind::music);
  EXPECT_EQ(episode->tracks[4].kind, Track::Kind::sound);
  ASSERT_EQ(episode->takes.size(), 24u);
  // Every voice track covers the whole hour with its segments in its own order.
  const std::int64_t segment = hour / 8;
  for (int v = 0; v < 3; ++v) {
    for (int k = 0; k < 8; ++k) {
      const auto& take = episode->takes[std::size_t(v * 8 + k)];
      // 3 and 8 share no factor, so k from 0 to 7 meets each segment once, and 5 * v gives each
      // track another first segment. Track 1 plays 5, 0, 3, 6, 1, 4, 7, 2.
      const std::int64_t s = (5 * v + 3 * k) % 8;
      EXPECT_EQ(take.track, episode->tracks[std::size_t(v)].id);
      EXPECT_EQ(take.from, s * segment);
      // `start` is where frame 0 of the file would lie, so the sound begins at start + from. Track
      // 1's first take has from = 5 * 54,000 = 270,000 and start = -270,000, which puts it at 0.
      EXPECT_EQ(take.start + take.from, k * segment);
    }
  }
  EXPECT_EQ(episode->sources.size(), 7u);
  EXPECT_EQ(episode->sources[0].name, "talk.wav");
  std::size_t music = 0, effects = 0;
  // A clip that is not on the music track counts as an effect, so one that strayed to a voice
  // track would upset the count of twelve.
  for (const auto& clip : episode->clips) (clip.track == episode->tracks[3].id ? music : effects)++;
  EXPECT_EQ(music, 4u);
  EXPECT_EQ(effects, 12u);
  EXPECT_EQ(episode->cuts.size(), 20u);

  // Reused as it is, whatever the sounds now.
  const auto before = QFile(QString::fromStdString((*made / "episode.json").string()));
  // The equal id is the proof of reuse: a package made again gets another id, as the rebuild below
  // shows.
  const auto again = TestEpisode::make(library, {}, hour);
  ASSERT_TRUE(again);
  EXPECT_EQ(VezuveVor::EpisodePackage{*again}.read()->id, episode->id);

  // An unreadable package is made again; a half-built one is never taken for the episode.
  fs::remove(*made / "episode.json");
  fs::create_directories(library / ".Test episode.corvane.building" / "media");
  const auto rebuilt = TestEpisode::make(library, starterSounds(dir.path, {StarterSound::riser}), hour);
  ASSERT_TRUE(rebuilt) << rebuilt.error();
  auto partial = VezuveVor::EpisodePackage{*rebuilt}.read();
  ASSERT_TRUE(partial);
  EXPECT_NE(partial->id, episode->id);
  EXPECT_EQ(partial->clips.size(), 3u) << "only the riser's three effects";
  EXPECT_EQ(partial->sources.size(), 2u);
}

TEST(TestEpisode, TheVoiceIsTheSameEveryTime) {
  StudioTest::TempDir dir;
  ASSERT_TRUE(TestEpisode::writeVoice(dir.path / "a.wav", 96000));
  ASSERT_TRUE(TestEpisode::writeVoice(dir.path / "b.wav", 96000));
  QFile a(QString::fromStdString((dir.path / "a.wav").string())), b(QString::fromStdString((dir.path / "b.wav").string()));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  const QByteArray one = a.readAll();
  // 96,000 frames at two bytes each are 192,000 bytes. The size check keeps two equally empty
  // files from passing as the same voice.
  EXPECT_GT(one.size(), 96000 * 2);
  EXPECT_EQ(one, b.readAll());
}

TEST(Exercise, PhasesFollowTheClockAndZoomTenfoldEachWay) {
  TimelineCanvas canvas;
  canvas.setSize({1200, 400});
  Exercise exercise(&canvas);
  struct Row {
    double at;
    const char* part;
  };
  for (const Row row : {Row{0, "drag"}, Row{3.9, "drag"}, Row{4.0, "zoom"}, Row{5.6, "scroll"}, Row{8.6, "zoom"},
                        Row{10.1, "drag"}}) {
    // A step takes the time of the frame before and the time now, here a sixtieth of a second
    // apart. The rows at 3.9 and 4.0 stand on either side of the change from drag to zoom, and the
    // one at 10.1 shows the drag coming round again.
    exercise.step(row.at - 1.0 / 60, row.at);
    EXPECT_EQ(exercise.part().toStdString(), row.part) << row.at;
    EXPECT_FALSE(exercise.holding()) << "no block in view: nothing pressed";
  }
  // A whole zoom-in phase at 60 frames a second divides the frames per point by ten.
  Exercise zooming(&canvas);
  // The canvas has already been through the rows above, so the starting scale is measured here
  // instead of assumed.
  zooming.step(0, 0);
  const double start = canvas.framesPerPoint();
  // The 91 steps run from 4.0 to 5.5 seconds. Spread evenly, a tenfold zoom over 90 frames changes
  // the scale by about 2.6 percent a frame, so the tolerance of 0.6 is worth about two frames.
  for (int i = 0; i <= 90; ++i) zooming.step(4 + i / 60.0 - 1.0 / 60, 4 + i / 60.0);
  EXPECT_NEAR(start / canvas.framesPerPoint(), 10.0, 0.6);
}

TEST(Burners, StartAndStop) {
  Burners none(0);
  EXPECT_EQ(none.started(), 0);
  Burners four(4);
  EXPECT_EQ(four.started(), 4);
  four.stop();
}

TEST(Startup, TheSoakLineAndTheLimits) {
  // 20.04 and 19.96 both print as 20.0, which pins the rounding to one decimal. The three
  // takeovers do not fail the soak.
  Startup::Soak soak{20.04, 8, 0, 0, 3, 19.96, true, false};
  EXPECT_EQ(soak.line().toStdString(),
            "soak seconds=20.0 cores_busy=8 underruns=0 read_errors=0 takeovers=3 played_s=20.0 playing=yes");
  EXPECT_TRUE(soak.passed());
  soak.playing = false;
  EXPECT_FALSE(soak.passed());
  // Put back to true so that the next failure can come from the counters alone.
  soak.playing = true;
  soak.countersWentBack = true;
  EXPECT_FALSE(soak.passed()) << "an engine replaced during the soak";
  MeasureReport report;
  report.workP99 = 3.9;
  report.workMax = 7.9;
  EXPECT_TRUE(Startup::passed(report));
  report.skipped = 1;
  EXPECT_FALSE(Startup::passed(report));
}

}  // namespace
