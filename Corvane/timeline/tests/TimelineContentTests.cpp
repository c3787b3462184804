/*
 * Checks how a snapshot of the timeline is compared with the next one. Two questions are kept
 * apart: whether anything differs at all, and whether the difference touches sources or
 * placements, after which tiles that failed are worth asking for again. Each check starts from the
 * same small snapshot, changes one thing and compares both answers. Selections and lookups by id
 * are checked as well.
 */
#include "TimelineContent.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Corvane {
namespace {

using VezuveVor::EntityID;
using VezuveVor::Placement;
using VezuveVor::Track;

EntityID id(const char* text) { return EntityID{text}; }

Placement placement(Placement::Item item, std::int64_t start, std::int64_t length) {
  return Placement{std::move(item), id("t1"), id("s1"), start, length, 0, 0, 0, 0, 0, true, true,
                   VezuveVor::Fade::none, VezuveVor::Fade::none};
}

// Built anew on each call, so a change made to one copy cannot leak into the next case.
TimelineContent content() {
  TimelineContent c;
  c.placements = {placement(Placement::Item::take(id("k1")), 0, 100)};
  c.lanes = {{id("t1"), Track::Kind::voice, 28, 72}, {id("t2"), Track::Kind::music, 106, 40}};
  c.tracks = {{id("t1"), Track::Kind::voice, 0, false}, {id("t2"), Track::Kind::music, 1, false}};
  c.sources = {{id("s1"), {"/p/peaks/s1.peaks", ""}}};
  c.joins = {40};
  c.length = 100;
  c.selection = TimelineSelection::range({10, 20});
  return c;
}

TEST(TimelineContent, EqualityAndWhatForgetsFailedTiles) {
  struct Case {
    std::string what;
    std::function<void(TimelineContent&)> change;
    // Expected to be true only for the rows that alter a source or a placement; selection, lanes,
    // tracks, joins, length and a running take leave the tiles alone.
    bool refreshesTiles;
  };
  const std::vector<Case> cases = {
      {"a range's upper bound", [](auto& c) { c.selection = TimelineSelection::range({10, 21}); }, false},
      {"a range's lower bound", [](auto& c) { c.selection = TimelineSelection::range({11, 20}); }, false},
      {"no selection", [](auto& c) { c.selection.reset(); }, false},
      {"a renamed source", [](auto& c) { c.sources[id("s1")].name = "Intro"; }, true},
      {"another peaks file", [](auto& c) { c.sources[id("s1")].peaks = "/q/peaks/s1.peaks"; }, true},
      {"one more source", [](auto& c) { c.sources[id("s2")] = {"/p/peaks/s2.peaks", ""}; }, true},
      {"a moved placement", [](auto& c) { c.placements[0].start = 1; }, true},
      {"a dimmed track", [](auto& c) { c.tracks[1].dimmed = true; }, false},
      {"a lane lower down", [](auto& c) { c.lanes[1].y = 110; }, false},
      {"a join", [](auto& c) { c.joins = {41}; }, false},
      {"the length", [](auto& c) { c.length = 101; }, false},
      {"a new take", [](auto& c) { c.newTake = TimelineContent::NewTake{id("t1"), 100, 48000}; }, false},
  };
  const TimelineContent base = content();
  // Two snapshots built separately must be equal, or the inequality checked for each case would
  // prove nothing.
  EXPECT_EQ(base, content());
  EXPECT_FALSE(base.refreshesTiles(content()));
  for (const Case& c : cases) {
    TimelineContent changed = content();
    c.change(changed);
    EXPECT_NE(base, changed) << c.what;
    EXPECT_EQ(base.refreshesTiles(changed), c.refreshesTiles) << c.what;
  }
}

TEST(TimelineContent, ATakeAndAClipWithOneIdAreNotTheSameSelection) {
  TimelineContent take = content();
  TimelineContent clip = content();
  // The id is the same on both sides, so only the kind of item can make them differ.
  take.selection = TimelineSelection::item(Placement::Item::take(id("x")));
  clip.selection = TimelineSelection::item(Placement::Item::clip(id("x")));
  EXPECT_NE(take, clip);
  clip.selection = TimelineSelection::item(Placement::Item::take(id("x")));
  EXPECT_EQ(take, clip);
  // An item and a range never match.
  EXPECT_NE(TimelineSelection::item(Placement::Item::take(id("x"))), TimelineSelection::range({0, 1}));
}

TEST(TimelineContent, LookupsFindTheFirstMatchOrNone) {
  TimelineContent c = content();
  // A second entry with an id already present, and with other values, shows which one a lookup
  // returns: y must be 28, not 500.
  c.lanes.push_back({id("t1"), Track::Kind::voice, 500, 72});
  c.tracks.push_back({id("t1"), Track::Kind::voice, 5, true});
  ASSERT_NE(c.lane(id("t1")), nullptr);
  EXPECT_EQ(c.lane(id("t1"))->y, 28);
  ASSERT_NE(c.track(id("t1")), nullptr);
  EXPECT_EQ(c.track(id("t1"))->color, 0);
  EXPECT_EQ(c.lane(id("nope")), nullptr);
  EXPECT_EQ(c.track(id("nope")), nullptr);
  // Empty lists give null as well, so callers have to check the result.
  EXPECT_EQ(TimelineContent{}.lane(id("t1")), nullptr);
}

}  // namespace
}  // namespace Corvane
