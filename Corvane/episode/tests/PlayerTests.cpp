// The player over the engine's fake output: what it loads, the transport's clamps, the playhead,
// the engine's wake, auditions, and no output at all.
#include "EpisodeTesting.hpp"
#include "Player.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace Corvane;
using namespace EpisodeTesting;
using StudioAudio::SoundPlay;

struct Playing : testing::Test {
  StudioTest::Studio studio;
  // Declared after studio, so the player is destroyed first, while the package folder it reads
  // from still exists.
  Player player{fakeOutput()};

  // With showsLength false the arrangement is still loaded, but length() keeps its last value; the
  // preview test relies on that.
  void load(bool showsLength = true) {
    player.load(studio.episode, studio.package, {}, SoundPlay::none(), showsLength);
  }
  // Runs the fake output until the engine has stopped by itself.
  bool playToTheEnd() {
    // Two samples a frame for 1024 frames. Each pass of until runs one cycle by hand and then asks
    // isPlaying(), so the stop is noticed without a real device driving the engine.
    std::vector<float> out(2 * 1024);
    return until([&] {
      player.engine()->cycle(out.data(), 1024, AudioCore::HostTime::now());
      return !player.isPlaying();
    });
  }
};

TEST_F(Playing, NothingLoadedPlaysNothing) {
  player.play();
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(player.position(), 0);
  // Playing with nothing loaded is ignored, not reported as a problem.
  EXPECT_EQ(player.problem(), std::nullopt);
}

TEST_F(Playing, SeekStaysWithinWhatIsLoaded) {
  studio.add("voice", StudioTest::tone(4800, 440, 0.3), 0);
  load();
  EXPECT_EQ(player.loadedLength(), 4800);
  EXPECT_EQ(player.length(), 4800);
  // The range is 0 to the loaded length with the end included: -5 rests at 0, 999'999 at 4800.
  for (const auto& [asked, rests] : std::vector<std::pair<qint64, qint64>>{{-5, 0}, {1000, 1000}, {999'999, 4800}}) {
    player.seek(asked);
    EXPECT_EQ(player.restingPosition(), rests) << asked;
    EXPECT_EQ(player.position(), rests) << asked;
  }
}

TEST_F(Playing, ThePlayheadNeverShowsAPointBeforeWherePlayStarted) {
  studio.add("voice", StudioTest::tone(48000, 440, 0.3), 0);
  load();
  player.seek(24000);
  player.play();
  ASSERT_TRUE(player.isPlaying());
  // The engine has not moved on yet: its own position still says 0, and its output has not run,
  // so there is no report to go on from.
  EXPECT_EQ(player.position(), 24000);
  // Stopped before the output ever ran: the playhead rests where play started.
  player.pause();
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(player.restingPosition(), 24000);
  // A report ten seconds old would carry the playhead nine seconds past the end.
  player.play();
  std::vector<float> out(2 * 1024);
  // Host time counts in ticks, so the whole number of ticks in a second turns ten seconds into a
  // span that can be taken off now().
  const auto second = static_cast<std::uint64_t>(AudioCore::HostTime::ticksPerSecond());
  player.engine()->cycle(out.data(), 1024, AudioCore::HostTime::now() - 10 * second);
  // The playhead goes on from the last report by the time passed since, but stops at the loaded
  // length, here 48000.
  EXPECT_EQ(player.position(), 48000);
}

TEST_F(Playing, PlayAtTheEndStartsOverAndTheWakeSeesTheStop) {
  studio.add("voice", StudioTest::tone(2400, 440, 0.3), 0);
  load();
  player.seek(2400);
  player.play();
  // Read before any cycle has run, so the 0 comes from play() itself: it rewinds from 2400 before
  // it starts.
  EXPECT_EQ(player.restingPosition(), 0) << "from the start again";
  ASSERT_TRUE(playToTheEnd());
  EXPECT_FALSE(player.isPlaying());
  // Once the engine has stopped by itself the resting position is the engine's own; the check
  // after this one rules out that both are merely still 0.
  EXPECT_EQ(player.restingPosition(), player.engine()->state().position);
  EXPECT_GT(player.restingPosition(), 0);
}

TEST_F(Playing, AnEqualArrangementIsHandedOverOnce) {
  studio.add("voice", StudioTest::tone(4800, 440, 0.3), 0);
  load();
  load();
  // The second load builds an arrangement equal to the first and is dropped before it reaches the
  // engine, so the count stays at 1.
  EXPECT_EQ(player.submissions(), 1u);
  studio.add("second", StudioTest::tone(2400, 220, 0.3), 1, 9600);
  load();
  EXPECT_EQ(player.submissions(), 2u);
  // The second take starts at 9600 and lasts 2400, so the end moves to 12000.
  EXPECT_EQ(player.length(), 12000);
}

TEST_F(Playing, APreviewChangesWhatIsLoadedButNotTheLength) {
  studio.add("voice", StudioTest::tone(4800, 440, 0.3), 0);
  load();
  // Set up after the first load, so it counts nothing but what the preview does.
  QSignalSpy lengths(&player, &Player::lengthChanged);
  studio.add("second", StudioTest::tone(2400, 220, 0.3), 1, 9600);
  load(false);
  EXPECT_EQ(player.loadedLength(), 12000);
  EXPECT_EQ(player.length(), 4800);
  EXPECT_EQ(lengths.count(), 0);
}

TEST_F(Playing, MissingFilesAreListedAndPlayAsSilence) {
  const auto kept = studio.add("kept", StudioTest::tone(4800, 440, 0.3), 0);
  const auto gone = studio.add("gone", StudioTest::tone(4800, 440, 0.3), 1);
  // The episode still lists the source; its file alone is gone, which is what makes it missing.
  std::filesystem::remove(studio.package.url / gone.file);
  QSignalSpy told(&player, &Player::missingChanged);
  load();
  EXPECT_EQ(player.missing(), std::vector{gone.id});
  load();
  EXPECT_EQ(told.count(), 1) << "told once, when the list changed";
  EXPECT_EQ(player.loadedLength(), 4800);
  EXPECT_EQ(message(PlayerError::noOutput), "No sound output is available. Connect speakers or headphones.");
  (void)kept;
}

TEST_F(Playing, AuditionsPlayAFileAloneAndRefuseOneThatCannotBeRead) {
  const auto voice = studio.add("voice", StudioTest::tone(2400, 440, 0.3), 0);
  ASSERT_TRUE(player.audition(QUrl::fromLocalFile(QString::fromStdString((studio.package.url / voice.file).string()))));
  EXPECT_TRUE(player.isAuditioning());
  player.stopAudition();
  EXPECT_FALSE(player.isAuditioning());
  // The refusal comes back as an error value and leaves no audition running.
  const auto refused = player.audition(QUrl::fromLocalFile(QStringLiteral("/nonexistent/sound.caf")));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), PlayerError::unreadable);
  EXPECT_FALSE(player.isAuditioning());
}

TEST_F(Playing, WithoutOutputNothingPlays) {
  Player silent(noOutput());
  EXPECT_EQ(silent.problem(), PlayerError::noOutput);
  studio.add("voice", StudioTest::tone(4800, 440, 0.3), 0);
  silent.load(studio.episode, studio.package, {}, SoundPlay::none(), true);
  EXPECT_EQ(silent.length(), 4800);
  silent.seek(100);
  silent.play();
  EXPECT_FALSE(silent.isPlaying());
  EXPECT_EQ(silent.position(), 100) << "the playhead still goes where it was put";
  // The lack of an output is found before the file matters: a path that need not exist gives
  // noOutput, not unreadable.
  const auto refused = silent.audition(QUrl::fromLocalFile(QStringLiteral("/any.caf")));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), PlayerError::noOutput);
  // Stopping when no audition runs is allowed and changes nothing.
  silent.stopAudition();
  EXPECT_FALSE(silent.isAuditioning());
}

}  // namespace
