/*
 * Checks two helpers for pointing at the timeline: one finds the block and the zone under a point,
 * the other pulls a dragged frame to a nearby edge. Hit testing works in points on screen, using
 * the shared lanes for the vertical position and the shared scale to turn frames into x. Snapping
 * works in frames alone: a Snapper first collects its target frames, then answers for single
 * frames or for a moved range.
 */
#include "VezuveVor/timeline/HitTest.hpp"
#include "VezuveVor/timeline/Snapper.hpp"
#include "Entities.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace timeline_hit_tests {

using namespace VezuveVor;
using namespace VezuveVor::handmade;

namespace {

using Item = Placement::Item;
using Zone = Hit::Zone;

// The last two flags tell whether the block holds the item's real start and end. A take split by a
// cut yields several blocks, and the inner edges are not the take's own.
Placement block(Item item, const char* trackId, std::int64_t start, std::int64_t length, std::int64_t fadeIn = 0,
                std::int64_t fadeOut = 0, bool holdsStart = true, bool holdsEnd = true) {
  return Placement{std::move(item), id(trackId), id("s"),    start,    length,     0,         0, 0,
                   fadeIn,          fadeOut,     holdsStart, holdsEnd, Fade::none, Fade::none};
}

// One point is 100 frames; the voice lane spans y 28 to 100, the music lane 106 to 146.
const TimelineScale scale(100, 0);
// A lane is given by its top and its height, so 28 and 72 span y 28 to 100. The gap up to 106
// belongs to no lane.
const std::vector<Lane> lanes{{id("t_v"), Track::Kind::voice, 28, 72}, {id("t_m"), Track::Kind::music, 106, 40}};

}  // namespace

TEST(HitTest, ZonesOfBlocks) {
  const Item take = Item::take(id("k"));
  const Item music = Item::clip(id("c"));
  struct Case {
    const char* name;
    std::vector<Placement> placements;
    double x, y;
    std::optional<Hit> hit;
  };
  // A clip of 100 points with its fade-in handle at x 10 and its fade-out handle at x 80.
  const Placement faded = block(music, "t_m", 0, 10000, 1000, 2000);
  // The first number of a hit is the index into the placements. For a block of 100 points the
  // edges reach 3 points outwards, from -3 inclusive to 103 exclusive. At 18 points or narrower a
  // block is body only, so it can still be grabbed and moved. The 2-point block at x 10 answers
  // from 7 up to, but not including, 16. Fade handles respond in a strip at the top of a clip, so
  // y 110 hits one and y 118 does not; a handle past the middle of the block gives the body.
  for (const auto& [name, placements, x, y, hit] : std::vector<Case>{
           {"outside every lane", {block(take, "t_v", 0, 10000)}, 50, 102, std::nullopt},
           {"no placements", {}, 50, 50, std::nullopt},
           {"another lane's block", {block(take, "t_v", 0, 10000)}, 50, 120, std::nullopt},
           {"body", {block(take, "t_v", 0, 10000)}, 50, 50, Hit{0, take, Zone::body}},
           {"start edge", {block(take, "t_v", 0, 10000)}, 3.5, 50, Hit{0, take, Zone::start}},
           {"slack before the start", {block(take, "t_v", 0, 10000)}, -3, 50, Hit{0, take, Zone::start}},
           {"too far before", {block(take, "t_v", 0, 10000)}, -3.01, 50, std::nullopt},
           {"end edge", {block(take, "t_v", 0, 10000)}, 96.5, 50, Hit{0, take, Zone::end}},
           {"slack after the end", {block(take, "t_v", 0, 10000)}, 102.9, 50, Hit{0, take, Zone::end}},
           {"past the slack", {block(take, "t_v", 0, 10000)}, 103, 50, std::nullopt},
           {"18 points: body only", {block(take, "t_v", 0, 1800)}, 0, 50, Hit{0, take, Zone::body}},
           {"19 points has edges", {block(take, "t_v", 0, 1900)}, 0, 50, Hit{0, take, Zone::start}},
           {"2 points wide, from 3 before", {block(take, "t_v", 1000, 200)}, 7, 50, Hit{0, take, Zone::body}},
           {"2 points wide, just under 6 after", {block(take, "t_v", 1000, 200)}, 15.99, 50, Hit{0, take, Zone::body}},
           {"2 points wide, 6 after", {block(take, "t_v", 1000, 200)}, 16, 50, std::nullopt},
           {"fade-in handle", {faded}, 14, 110, Hit{0, music, Zone::fadeIn}},
           {"fade-in handle, lower down", {faded}, 14, 118, Hit{0, music, Zone::body}},
           {"start edge in the handle strip", {faded}, 2, 110, Hit{0, music, Zone::start}},
           {"start edge below the strip", {faded}, 2, 130, Hit{0, music, Zone::start}},
           {"fade-out handle", {faded}, 76, 110, Hit{0, music, Zone::fadeOut}},
           {"fade-in handle right of the middle",
            {block(music, "t_m", 0, 10000, 6000, 0)},
            58,
            110,
            Hit{0, music, Zone::body}},
           {"fade-out handle left of the middle",
            {block(music, "t_m", 0, 10000, 0, 6000)},
            44,
            110,
            Hit{0, music, Zone::body}},
           {"takes have no fade handles", {block(take, "t_v", 0, 10000, 1000, 0)}, 10, 30, Hit{0, take, Zone::body}},
           {"second block of a split take holds no start",
            {block(take, "t_v", 0, 5000, 0, 0, true, false), block(take, "t_v", 5000, 5000, 0, 0, false, true)},
            51,
            50,
            Hit{1, take, Zone::body}},
           {"a clip over a take wins",
            {block(take, "t_v", 0, 10000), block(music, "t_v", 2000, 4000)},
            40,
            50,
            Hit{1, music, Zone::body}},
           {"the take outside the clip",
            {block(take, "t_v", 0, 10000), block(music, "t_v", 2000, 4000)},
            80,
            50,
            Hit{0, take, Zone::body}}}) {
    EXPECT_EQ(HitTest::hit(x, y, placements, lanes, scale), hit) << name;
  }
}

TEST(Snapper, CollectsFramesExceptTheDraggedItem) {
  const Item take = Item::take(id("k"));
  // The two blocks of take k meet at 500, and the clip with the same id k differs only in kind.
  std::vector<Placement> placements{block(take, "t_v", 100, 400), block(take, "t_v", 500, 300),
                                    block(Item::clip(id("k")), "t_m", 2000, 1000),
                                    block(Item::clip(id("c")), "t_m", 700, 300)};
  std::vector<std::int64_t> joins{500, 3000};
  // Both blocks of the dragged take are left out, but the clip k stays, because items are compared
  // by kind as well as id. Frame 500 is present only as a join, and 0 is added although no input
  // supplies it.
  Snapper snapper(placements, take, 1234, joins);
  EXPECT_EQ(snapper.frames, (std::vector<std::int64_t>{0, 500, 700, 1000, 1234, 2000, 3000}));
  // With nothing dragged, the take's edges 100, 500 and 800 join the list. The shared edge at 500
  // appears once, since the frames are sorted and free of duplicates.
  Snapper all(placements, std::nullopt, 0, {});
  EXPECT_EQ(all.frames, (std::vector<std::int64_t>{0, 100, 500, 700, 800, 1000, 2000, 3000}));
}

TEST(Snapper, SnapsToTheNearestFrameWithinTolerance) {
  Snapper snapper({}, std::nullopt, 0, {});
  // Replaces the collected frames, which would otherwise include 0. They are given in ascending
  // order, as the constructor leaves them.
  snapper.frames = {1000, 1100};
  struct Case {
    std::int64_t frame, tolerance;
    std::optional<std::int64_t> snapped;
  };
  // The tolerance is inclusive: 900 is exactly 100 away from 1000 and snaps, 899 does not. Frame
  // 1050 is equally far from both targets and takes the lower one. The distance from the smallest
  // 64-bit value to 1000 does not fit in 64 bits, so it must not wrap round to a small number and
  // snap.
  for (auto [frame, tolerance, snapped] :
       std::vector<Case>{{1050, 100, 1000},
                         {1060, 100, 1100},
                         {1200, 100, 1100},
                         {1250, 100, std::nullopt},
                         {900, 100, 1000},
                         {899, 100, std::nullopt},
                         {1000, 0, 1000},
                         {1000, -1, std::nullopt},
                         {std::numeric_limits<std::int64_t>::min(), 100, std::nullopt}}) {
    EXPECT_EQ(snapper.snap(frame, tolerance), snapped) << frame;
  }
  snapper.frames = {1500, 5480};
  struct Move {
    std::int64_t start, end, by, tolerance, moved;
  };
  // The result is an adjusted distance, not a position. Moving 1000 to 5000 by 490 puts the ends
  // at 1490 and 5490; snapping the start to 1500 needs 500, and snapping the end to 5480 needs
  // 480. The candidate closer to the requested distance is used, and if neither end is within
  // tolerance the distance comes back unchanged.
  for (auto [start, end, by, tolerance, moved] :
       std::vector<Move>{{1000, 5000, 490, 20, 500},     // both snap, equally far from 490: the start wins
                         {1000, 5000, 485, 20, 480},     // the end's 480 is nearer to 485
                         {1000, 4000, 490, 20, 500},     // only the start snaps
                         {2000, 5000, 470, 20, 480},     // only the end snaps
                         {2000, 4000, 100, 20, 100}}) {  // neither
    EXPECT_EQ(snapper.move(start, end, by, tolerance), moved) << by;
  }
}

}  // namespace timeline_hit_tests
