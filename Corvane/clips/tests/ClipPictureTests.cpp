/*
 * Checks how an episode's takes, the stretches in which its sources speak, and its tracks' mute
 * and solo become a list of shots. A fixture supplies two overlapping takes with video; a test
 * that needs another arrangement changes the fixture's episode before it plans, since planning
 * reads the episode as it then stands. Times are frames at 48 kHz.
 */
#include "ClipPicture.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using VezuveVor::EntityID;
using VezuveVor::Episode;
using Regions = std::map<EntityID, std::vector<AudioCore::FrameRange>>;

namespace {

constexpr std::int64_t second = 48000;
// A thirtieth of a second. The 1.5 s hold, 72000 frames, is exactly 45 steps, so the expected
// change of shot falls on a step.
constexpr std::int64_t step = 1600;

// Two voices on two tracks, each recorded with its video, both playing the first ten seconds.
struct TwoCameras {
  // The track ids stand before the episode because its initialiser reads them, and members are
  // initialised in the order they are declared.
  EntityID trackA = EntityID::make('t'), trackB = EntityID::make('t');
  EntityID a = EntityID::make('s'), b = EntityID::make('s');
  Episode episode = Episode::init(EntityID::make('e'), "Two", 0,
                                  {{trackA, VezuveVor::Track::Kind::voice, "A", 0, 0, false, false},
                                   {trackB, VezuveVor::Track::Kind::voice, "B", 1, 0, false, false}});
  TwoCameras() {
    for (auto [source, file] : {std::pair{a, "media/a.mp4"}, std::pair{b, "media/b.mp4"}}) {
      VezuveVor::Source s{source, VezuveVor::Source::Kind::imported, "media/x.caf", 1, 20 * second, "x",
                          VezuveVor::Source::Video{file, VezuveVor::Source::Video::asIs}};
      episode.sources.push_back(s);
    }
    // The three numbers are the take's start on the time line, then the range it plays of its
    // source.
    episode.takes.push_back({EntityID::make('k'), a, trackA, 0, 0, 10 * second, std::nullopt});
    episode.takes.push_back({EntityID::make('k'), b, trackB, 0, 0, 10 * second, std::nullopt});
  }
  ClipPicture plan(const Regions& regions, std::int64_t length = 10 * second) const {
    return ClipPicture::plan(episode, length, regions, step);
  }
};

}  // namespace

TEST(ClipPicture, ShowsTheSpeakerAndHoldsATakeOneAndAHalfSeconds) {
  TwoCameras two;
  // A speaks the first second, then B speaks to the end.
  const Regions regions{{two.a, {{0, second}}}, {two.b, {{second, 10 * second}}}};
  const auto plan = two.plan(regions);
  ASSERT_EQ(plan.shots.size(), 2u);
  // A was chosen at 0; B speaks from 1 s, but A is held until 1.5 s have passed.
  EXPECT_EQ(plan.shots[0], (ClipPicture::Shot{0, 72000, "media/a.mp4", two.episode.sources[0].video.value(), 0}));
  EXPECT_EQ(plan.shots[1].from, 72000);
  EXPECT_EQ(plan.shots[1].to, 10 * second);
  EXPECT_EQ(plan.shots[1].movie, "media/b.mp4");
  // B's movie is entered 1.5 s in, not at its beginning, so the picture stays in step with B's
  // sound, which has run since 0.
  EXPECT_EQ(plan.shots[1].sourceStart, 72000);

  // No one speaks: the first covering take shows throughout.
  const auto silent = two.plan({});
  ASSERT_EQ(silent.shots.size(), 1u);
  EXPECT_EQ(silent.shots[0].movie, "media/a.mp4");
  EXPECT_EQ(silent.shots[0].to, 10 * second);
}

TEST(ClipPicture, MutedAndSoloedTracksDecideWhatCanShow) {
  TwoCameras muted;
  muted.episode.tracks[0].muted = muted.episode.tracks[1].muted = true;
  EXPECT_TRUE(muted.plan({}).shots.empty());

  TwoCameras solo;
  solo.episode.tracks[1].solo = true;
  // A speaks throughout, yet the solo on B's track keeps A from showing: speech only chooses among
  // tracks that can be heard.
  const auto plan = solo.plan({{solo.a, {{0, 10 * second}}}});
  ASSERT_EQ(plan.shots.size(), 1u);
  EXPECT_EQ(plan.shots[0].movie, "media/b.mp4");

  TwoCameras noVideo;
  for (auto& source : noVideo.episode.sources) source.video.reset();
  EXPECT_TRUE(noVideo.plan({}).shots.empty());
  EXPECT_TRUE(TwoCameras().plan({}, 0).shots.empty());
}

TEST(ClipPicture, AHeldTakeThatEndsGivesWayAtOnceAndGapsShowNothingNew) {
  TwoCameras two;
  two.episode.takes[0].to = 2 * second;  // A ends at 2 s
  two.episode.takes[1].start = 4 * second;
  two.episode.takes[1].to = 4 * second;  // B plays 4 s to 8 s (source frames 0 to 4 s)
  const auto plan = two.plan({{two.a, {{0, 2 * second}}}});
  // No take plays from 2 s to 4 s, so the list has a gap there: a shot need not begin where the
  // one before ended.
  ASSERT_EQ(plan.shots.size(), 2u);
  EXPECT_EQ(plan.shots[0].movie, "media/a.mp4");
  EXPECT_EQ(plan.shots[0].to, 2 * second);
  EXPECT_EQ(plan.shots[1].movie, "media/b.mp4");
  EXPECT_EQ(plan.shots[1].from, 4 * second);
  EXPECT_EQ(plan.shots[1].to, 8 * second);
  EXPECT_EQ(plan.shots[1].sourceStart, 0);
}

TEST(ClipPicture, ACutInsideATakeStartsAnotherShot) {
  TwoCameras two;
  two.episode.takes.pop_back();
  // Cuts are on the raw time line, shots on the edited one. The second shot follows at 2 s, but
  // its movie resumes at 3 s, so one take needs two shots.
  two.episode.cuts.push_back({2 * second, 3 * second});
  const auto plan = two.plan({}, 8 * second);
  ASSERT_EQ(plan.shots.size(), 2u);
  EXPECT_EQ(plan.shots[0].to, 2 * second);
  EXPECT_EQ(plan.shots[1].from, 2 * second);
  EXPECT_EQ(plan.shots[1].sourceStart, 3 * second);
}

TEST(ClipPicture, PaceTurnsSourceTimeIntoVideoTime) {
  ClipPicture::Shot shot{second, 3 * second, "m.mp4", {"m.mp4", VezuveVor::Source::Video::asIs}, 2 * second};
  EXPECT_DOUBLE_EQ(shot.seconds(2 * second), 3.0);
  // Pace counts in billionths and scales the whole source time, the shot's start included: (1 s
  // into the shot + 2 s) x 0.999 = 2.997 s, not 2 + 0.999.
  shot.video.pace = 999000000;
  EXPECT_DOUBLE_EQ(shot.seconds(2 * second), 3.0 * 0.999);
}
