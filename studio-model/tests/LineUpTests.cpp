/*
 * Checks how recordings are placed on one timeline from pairwise measurements of their offset and
 * speed. Each table row gives a number of recordings and the pairs between them, and expects one
 * placement per recording, shifted so that the earliest joined one starts at 0. The last test
 * covers the rounding of the resulting starts.
 */
#include "VezuveVor/timeline/LineUp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace line_up_tests {

using namespace VezuveVor;
using LineUp::Pair;
using LineUp::Placed;

namespace {
// The placement of a recording that no usable pair joins to another: start 0, speed 1.
const Placed alone{0, 1, false};
}

TEST(LineUp, PlacesAlongTheStrongestLinks) {
  struct Case {
    const char* name;
    std::int64_t count;
    std::vector<Pair> pairs;
    std::vector<Placed> expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In the tree row the links of strength 80 and 50 already join the three recordings, so the pair
  // of strength 10 is left out; its speed of 1.0001 would show in the result. In the speed row
  // recording 1 is at frame -480 + 2t when the reference is at t, so its frame 0 falls at 480 / 2
  // = 240.
  for (const auto& [name, count, pairs, expected] : std::vector<Case>{
           {"no recordings", 0, {{0, 1, 10, 1, 5}}, {}},
           {"one recording", 1, {}, {alone}},
           {"no usable pairs", 3, {{0, 0, 10, 1, 5}, {0, 3, 10, 1, 5}, {-1, 1, 10, 1, 5}}, {alone, alone, alone}},
           {"tree of strongest links, weaker loop ignored",
            3,
            {{0, 1, 4800, 1, 50}, {0, 2, -9600, 1.0001, 10}, {1, 2, -14400, 1, 80}},
            {{4800, 1, true}, {0, 1, true}, {14400, 1, true}}},
           // Recording 0's frame 0 happens at recording 1's frame 960: recording 1 began earlier.
           {"only two of four joined", 4, {{0, 1, 960, 1, 7}}, {{960, 1, true}, {0, 1, true}, alone, alone}},
           {"ignored pairs add no support",
            3,
            {{1, 1, 0, 1, 1000}, {1, 3, 0, 1, 1000}, {0, 2, 100, 1, 5}, {1, 2, 50, 1, 4}},
            // Support 5, 4 and 9: recording 2 is the reference.
            {{100, 1, true}, {50, 1, true}, {0, 1, true}}},
           {"equal agreement: the earlier pair decides",
            3,
            // Equal support: recording 0 is the reference; 2 is placed through (0, 2), not (1, 2).
            {{0, 1, 100, 1, 5}, {0, 2, 300, 1, 5}, {1, 2, 1000, 1, 5}},
            {{300, 1, true}, {200, 1, true}, {0, 1, true}}},
           {"speed chains to the second recording", 2, {{0, 1, -480, 2, 3}}, {{0, 1, true}, {240, 2, true}}},
           {"a pair with a speed of 0 or NaN is ignored", 2, {{0, 1, 5, 0, 3}, {0, 1, nan, 1, 3}}, {alone, alone}}}) {
    EXPECT_EQ(LineUp::place(count, pairs), expected) << name;
  }
}

TEST(LineUp, HalfFramesRoundAwayFromZero) {
  // An offset of half a frame tells the rounding rules apart: truncation and rounding half to even
  // would both turn 0.5 into 0.
  auto placed = LineUp::place(2, std::vector<Pair>{{0, 1, 0.5, 1, 1}});
  // Recording 1's frame 0 is at reference frame -0.5; it becomes the earliest, 0 goes to 0.5 -> 1.
  EXPECT_EQ(placed[0].start, 1);
  EXPECT_EQ(placed[1].start, 0);
}

}  // namespace line_up_tests
