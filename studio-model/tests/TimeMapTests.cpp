/*
 * Checks the mapping between raw frames, counted before cuts are taken out, and edited frames,
 * counted after, as well as the adding and removing of ranges in cut lists. Two worked-example
 * tests and the piece test read one shared constant map, so the same numbers recur in them. Cuts
 * are half-open: the start frame is removed and the end frame is the first one kept. The cut-list
 * tests need no map; they compare the returned list with the expected one, order included.
 */
#include "VezuveVor/time/TimeMap.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace time_map_tests {

using namespace VezuveVor;

namespace {

// The cuts remove 100 and 50 frames, so raw 400, which lies after both, becomes edited 250.
// Changing a cut here changes the expected numbers in three tests.
const TimeMap worked{{Cut{100, 200}, Cut{300, 350}}};

// Gathers the pieces in the order the callback receives them, so comparing the vectors checks the
// order as well as the contents.
std::vector<TimeMap::Piece> piecesOf(const TimeMap& map, std::int64_t from, std::int64_t to) {
  std::vector<TimeMap::Piece> pieces;
  map.forEachPiece(from, to, [&](const TimeMap::Piece& piece) { pieces.push_back(piece); });
  return pieces;
}

}  // namespace

TEST(TimeMap, WorkedExampleRawToEdited) {
  struct Case {
    std::int64_t raw, edited;
    bool cut;
  };
  // The rows sit on both sides of each cut boundary. Every raw frame of a cut collapses onto one
  // edited frame: 100 to 199 all give 100, and so does 200, the first frame kept. Frames before
  // the episode pass through unchanged.
  for (auto [raw, edited, cut] : std::vector<Case>{{99, 99, false},
                                                   {100, 100, true},
                                                   {199, 100, true},
                                                   {200, 100, false},
                                                   {201, 101, false},
                                                   {300, 200, true},
                                                   {349, 200, true},
                                                   {350, 200, false},
                                                   {400, 250, false},
                                                   {0, 0, false},
                                                   {-5, -5, false}}) {
    EXPECT_EQ(worked.edited(raw), edited) << raw;
    // The static form works from a plain cut list and must agree with the map built from the same
    // cuts.
    EXPECT_EQ(TimeMap::edited(worked.cuts(), raw), edited) << "walked " << raw;
    EXPECT_EQ(worked.isCut(raw), cut) << raw;
  }
  // The walk leaves to a map the lists a map is not built from: out of order, touching, empty cuts.
  for (const auto& cuts : std::vector<std::vector<Cut>>{{{300, 350}, {100, 200}}, {{100, 200}, {200, 250}}, {{100, 100}}})
    EXPECT_EQ(TimeMap::edited(cuts, 400), std::nullopt);
  // Joins are edited frames: the second cut starts at raw 300, less the 100 frames removed before
  // it, which gives 200.
  EXPECT_EQ(worked.joinFrames(), (std::vector<std::int64_t>{100, 200}));
  EXPECT_EQ(worked.removedFrames(), 150);
  EXPECT_EQ(worked.cuts(), (std::vector<Cut>{{100, 200}, {300, 350}}));
}

TEST(TimeMap, WorkedExampleEditedToRawNeverLandsInACut) {
  struct Case {
    std::int64_t edited, raw;
  };
  for (auto [edited, raw] : std::vector<Case>{{99, 99}, {100, 200}, {199, 299}, {200, 350}, {250, 400}, {-7, -7}}) {
    EXPECT_EQ(worked.raw(edited), raw) << edited;
    EXPECT_FALSE(worked.isCut(worked.raw(edited))) << edited;
    // Edited to raw and back is lossless. The other direction is not, because a whole cut shares
    // one edited frame.
    EXPECT_EQ(worked.edited(worked.raw(edited)), edited) << edited;
  }
  // A raw frame inside a cut comes back as the cut's end.
  EXPECT_EQ(worked.raw(worked.edited(150)), 200);
  EXPECT_EQ(worked.raw(worked.edited(320)), 350);
}

TEST(TimeMap, NoCutsIsTheIdentity) {
  TimeMap map{{}};
  for (std::int64_t f : {std::int64_t{-48000}, std::int64_t{0}, std::int64_t{12345}}) {
    EXPECT_EQ(map.edited(f), f);
    EXPECT_EQ(map.raw(f), f);
    EXPECT_FALSE(map.isCut(f));
  }
  EXPECT_TRUE(map.joinFrames().empty());
  EXPECT_EQ(map.removedFrames(), 0);
  // Without cuts the range comes back as one piece whose edited start equals its raw start, with
  // no cut after it.
  EXPECT_EQ(piecesOf(map, 10, 90), (std::vector<TimeMap::Piece>{{10, 90, 10, std::nullopt}}));
  EXPECT_EQ(TimeMap{}.removedFrames(), 0);
}

TEST(TimeMap, PiecesOfARawRange) {
  using P = TimeMap::Piece;
  struct Case {
    std::int64_t from, to;
    std::vector<P> pieces;
  };
  // A piece holds its raw start and end, its edited start, and the cut that follows it inside the
  // range. Raw 350 is edited 200 because 150 frames were removed before it. Empty and reversed
  // ranges give no pieces.
  for (const auto& [from, to, pieces] : std::vector<Case>{
           {50, 400, {P{50, 100, 50, Cut{100, 200}}, P{200, 300, 100, Cut{300, 350}}, P{350, 400, 200, std::nullopt}}},
           {0, 100, {P{0, 100, 0, std::nullopt}}},         // a cut starting exactly at `to` is not `after`
           {120, 180, {}},                                 // wholly inside a cut
           {150, 250, {P{200, 250, 100, std::nullopt}}},   // starts inside a cut
           {250, 320, {P{250, 300, 150, Cut{300, 350}}}},  // ends inside a cut
           {200, 200, {}},
           {300, 100, {}}}) {
    EXPECT_EQ(piecesOf(worked, from, to), pieces) << from << ".." << to;
  }
}

TEST(CutList, Adding) {
  struct Case {
    std::vector<Cut> cuts;
    Cut add;
    std::vector<Cut> expected;
  };
  // The result stays sorted, with overlapping and touching cuts merged. Adding 15 to 55 reaches
  // into the first and last cuts and swallows the middle one, leaving 10 to 60, while 22 to 25
  // touches nothing and stays separate.
  for (const auto& [cuts, add, expected] :
       std::vector<Case>{{{}, {5, 9}, {{5, 9}}},
                         {{{10, 20}, {30, 40}}, {20, 30}, {{10, 40}}},  // touches both neighbours
                         {{{10, 40}}, {15, 20}, {{10, 40}}},            // inside an existing cut
                         {{{10, 20}, {30, 40}}, {0, 5}, {{0, 5}, {10, 20}, {30, 40}}},
                         {{{10, 20}, {30, 40}}, {22, 25}, {{10, 20}, {22, 25}, {30, 40}}},
                         {{{10, 20}, {30, 40}}, {50, 60}, {{10, 20}, {30, 40}, {50, 60}}},
                         {{{10, 20}, {30, 40}, {50, 60}}, {15, 55}, {{10, 60}}},
                         {{{10, 20}, {30, 40}}, {5, 12}, {{5, 20}, {30, 40}}}}) {
    EXPECT_EQ(adding(cuts, add), expected) << add.start << ".." << add.end;
  }
}

TEST(CutList, Removing) {
  struct Case {
    std::vector<Cut> cuts;
    Cut range;
    std::vector<Cut> expected;
  };
  // Removing a range restores the frames in it. Taking 15 to 35 out of 10 to 20 and 30 to 40 trims
  // one end of each, and no empty cut is left when a cut is matched exactly.
  for (const auto& [cuts, range, expected] :
       std::vector<Case>{{{{10, 20}}, {20, 30}, {{10, 20}}},  // only touches
                         {{{10, 20}}, {0, 10}, {{10, 20}}},
                         {{{10, 40}}, {20, 30}, {{10, 20}, {30, 40}}},           // splits in two
                         {{{10, 20}, {30, 40}, {50, 60}}, {5, 45}, {{50, 60}}},  // covers two
                         {{{10, 20}, {30, 40}}, {15, 35}, {{10, 15}, {35, 40}}},
                         {{{10, 20}}, {10, 20}, {}},
                         {{}, {0, 5}, {}}}) {
    EXPECT_EQ(removing(cuts, range), expected) << range.start << ".." << range.end;
  }
}

}  // namespace time_map_tests
