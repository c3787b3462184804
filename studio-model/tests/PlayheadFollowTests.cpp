/*
 * Checks when the view scrolls after the playhead and when it stops or resumes following it. A new
 * PlayheadFollow follows; personMoved() ends that, and a start of playback, placing the playhead
 * or a playhead in view brings it back.
 */
#include "VezuveVor/timeline/PlayheadFollow.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace playhead_follow_tests {

using namespace VezuveVor;

namespace {
PlayheadFollow notFollowing() {
  PlayheadFollow follow;
  follow.personMoved();
  return follow;
}
}  // namespace

TEST(PlayheadFollow, ScrollQueries) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    bool following;
    double x, width;
    std::optional<double> scroll;
    bool followingAfter;
  };
  // The playhead is in view from 0 up to 40 short of the width, so 460 of 500 is still in view and
  // 460.5 is not. Following then scrolls to 40 before the playhead: 460.5 gives 420.5. When not
  // following, a playhead in view resumes following without a scroll. A NaN position changes
  // nothing.
  for (auto [following, x, width, scroll, after] :
       std::vector<Case>{{true, 460, 500, std::nullopt, true},
                         {true, 460.5, 500, 420.5, true},
                         {true, -10, 500, -50, true},
                         {true, 0, 500, std::nullopt, true},
                         {true, nan, 500, std::nullopt, true},
                         {true, 10, 30, -30, true},  // narrower than the lead: always out of view
                         {false, 460, 500, std::nullopt, true},
                         {false, 461, 500, std::nullopt, false},
                         {false, -1, 500, std::nullopt, false},
                         {false, nan, 500, std::nullopt, false},
                         {false, 0, 30, std::nullopt, false}}) {
    PlayheadFollow follow = following ? PlayheadFollow{} : notFollowing();
    // The query may itself change the state, so it must come before following() is read.
    EXPECT_EQ(follow.scroll(x, width), scroll) << following << " " << x << " " << width;
    EXPECT_EQ(follow.following(), after) << following << " " << x << " " << width;
  }
}

TEST(PlayheadFollow, PlaybackStartAndPlacingResumeFollowing) {
  PlayheadFollow follow;
  EXPECT_TRUE(follow.following());
  follow.personMoved();
  follow.playing(true);
  EXPECT_TRUE(follow.following());  // playback started
  follow.personMoved();
  follow.playing(true);
  EXPECT_FALSE(follow.following());  // still playing: not a start
  follow.playing(false);
  follow.playing(true);
  EXPECT_TRUE(follow.following());
  follow.personMoved();
  follow.playheadPlaced();
  EXPECT_TRUE(follow.following());
  EXPECT_EQ(PlayheadFollow{}, PlayheadFollow{});
}

}  // namespace playhead_follow_tests
