// The timeline canvas without a window: its geometry (zoom, scroll bounds, fit, blocks and their
// pieces, the range, the playhead, the covered report, the ruler), its clock on a fake frame
// source with a tile source that answers when told, and its input over a fake owner.
#include "FakeTimelineOwner.hpp"
#include "StepAside.hpp"
#include "TimelineCanvas.hpp"
#include "TimelineController.hpp"
#include "TimelineTexts.hpp"
#include "ZoomMeter.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <gtest/gtest.h>
#include <cmath>

namespace Corvane {
namespace {

using VezuveVor::EntityID;
using VezuveVor::Placement;
using VezuveVor::TimelineScale;
using VezuveVor::Track;

constexpr std::int64_t second = 48000;
constexpr double W = 1000;  // the time area of a canvas 1106 points wide

// Every placement uses the source "s", the one source the fixture gives a peaks path for.
Placement placed(Placement::Item item, const char* track, std::int64_t start, std::int64_t length) {
  return Placement{std::move(item), EntityID{track}, EntityID{"s"}, start, length, 0, 0, 0, 0, 0, true, true,
                   VezuveVor::Fade::none, VezuveVor::Fade::none};
}
Placement::Item take(const char* id) { return Placement::Item::take(EntityID{id}); }
Placement::Item clip(const char* id) { return Placement::Item::clip(EntityID{id}); }

// A canvas over a fake owner: two voice tracks and a music track; a 100-second take on the first,
// a take on the second from 20 to 30 s and a clip on the music track from 40 to 50 s.
struct Fixture {
  // Declared before the canvas, so it is built first and destroyed after the canvas that points to
  // it.
  FakeTimelineOwner owner;
  TimelineCanvas canvas;
  // The canvas's clock in seconds. It moves only when a test sets it.
  double now = 0;
  // Tile requests the canvas has made, kept with their callbacks until a test answers them. While
  // they sit here the canvas counts them as in flight.
  std::vector<std::pair<WaveTiles::Key, std::function<void(std::optional<QImage>)>>> rendering;
  int zooms = 0;
  int covers = 0;

  explicit Fixture(bool withContent = true) {
    // This and the callbacks below capture the fixture's address, so a fixture must stay where it
    // was built.
    canvas.setClock([this] { return now; });
    canvas.setTileSource([this](const WaveTiles::Key& key, QObject*, std::function<void(std::optional<QImage>)> done) {
      rendering.emplace_back(key, std::move(done));
    });
    owner.tracks = {Track{EntityID{"v1"}, Track::Kind::voice, "", 0, 0, false, false},
                    Track{EntityID{"v2"}, Track::Kind::voice, "", 1, 0, false, false},
                    Track{EntityID{"m"}, Track::Kind::music, "", 4, 0, false, false}};
    if (withContent)
      owner.content.placements = {placed(take("k1"), "v1", 0, 100 * second), placed(take("k2"), "v2", 20 * second, 10 * second),
                                  placed(clip("c1"), "m", 40 * second, 10 * second)};
    owner.content.sources = {{EntityID{"s"}, {"/nowhere/s.peaks", ""}}};
    owner.refresh();
    canvas.setController(&owner.controller);
    // Both callbacks are in place before the canvas gets its size and owner, so reports from the
    // first fit are counted too. Tests that count therefore set the counters to zero first.
    canvas.onZoom = [this](double fpp) {
      ++zooms;
      owner.controller.zoomed(fpp);
    };
    canvas.onCovered = [this](const std::set<EntityID>& tracks) {
      ++covers;
      owner.controller.cover(tracks);
    };
    // 106 points more than the time area, which makes that area exactly W wide. The 100-second
    // content then fits at 4800000 / 952, about 5042 frames per point.
    canvas.setSize({W + 106, 400});
    canvas.setOwner(&owner);
  }
  // The item point of a frame on a lane's middle.
  QPointF at(std::int64_t frame, int lane) const {
    // The inverse of frameAt for a point on a lane. At the fitted scale 25 seconds lies 238 points
    // after frame 0, which is itself 24 points into the time area, so x is 96 + 24 + 238 = 358.
    const auto& l = canvas.content().lanes[std::size_t(lane)];
    return {96 + (double(frame) - canvas.origin()) / canvas.framesPerPoint(), l.y + l.height / 2};
  }
  // Every tile in flight answered, as failed.
  void answerTiles() {
    // The list is moved out first, because an answer may make the canvas ask for more tiles and
    // add to it during the loop.
    auto answers = std::move(rendering);
    rendering.clear();
    for (auto& [key, done] : answers) done(std::nullopt);
  }
  // Makes a single move between press and release, so whether this is a click or a drag depends on
  // the distance between the two points alone.
  void drag(QPointF from, QPointF to) {
    canvas.press(from);
    canvas.move(to);
    canvas.release();
  }
};

TEST(TimelineCanvas, ZoomStaysWithinItsLimitsAndKeepsItsAnchor) {
  Fixture f;
  ASSERT_TRUE(f.canvas.fitted());
  f.zooms = 0;
  // A factor divides the frames per point: 5042 / 1e9 is far below the lower limit, so the scale
  // stops at 10. Zooming in again changes nothing and must not call back.
  f.canvas.zoom(1e9);
  EXPECT_EQ(f.canvas.framesPerPoint(), 10);
  f.canvas.zoom(2);
  EXPECT_EQ(f.canvas.framesPerPoint(), 10);
  EXPECT_EQ(f.zooms, 1) << "no call when the value did not change";
  // 10 / 1e-9 is far above the upper limit, so the scale stops at 720000.
  f.canvas.zoom(1e-9);
  EXPECT_EQ(f.canvas.framesPerPoint(), 720000);
  // Factors that are not finite and positive are ignored, so the call count below stays at the two
  // real changes.
  for (const double bad : {std::nan(""), 0.0, -2.0, double(INFINITY)}) {
    f.canvas.zoom(bad);
    EXPECT_EQ(f.canvas.framesPerPoint(), 720000) << bad;
  }
  EXPECT_EQ(f.zooms, 2);

  // Around a point: the frame under it stays put.
  f.canvas.fit();
  // The anchor is counted from the time area's left edge, while frameAt takes an item point; hence
  // the 96 added below.
  f.canvas.zoom(4, 300.0);
  const std::int64_t under = f.canvas.frameAt(96 + 300);
  f.canvas.zoom(2, 300.0);
  // frameAt gives whole frames, so the comparison allows for rounding, up to one point's worth of
  // frames.
  EXPECT_NEAR(double(f.canvas.frameAt(96 + 300)), double(under), f.canvas.framesPerPoint());
  // No anchor, playhead off screen: the middle stays.
  f.owner.position = 99 * second;
  f.canvas.advance(0, 0);
  const std::int64_t middle = f.canvas.frameAt(96 + W / 2);
  f.canvas.zoom(2);
  EXPECT_NEAR(double(f.canvas.frameAt(96 + W / 2)), double(middle), f.canvas.framesPerPoint());
  // No anchor, playhead in view: the playhead stays.
  f.owner.position = double(f.canvas.frameAt(96 + 200));
  f.canvas.advance(0, 0);
  // Measured in points from the fractional origin and not through frameAt, which is why the check
  // below can be as tight as 1e-6.
  const double before = (f.owner.position - f.canvas.origin()) / f.canvas.framesPerPoint();
  f.canvas.zoom(2);
  EXPECT_NEAR((f.owner.position - f.canvas.origin()) / f.canvas.framesPerPoint(), before, 1e-6);
}

TEST(TimelineCanvas, ScrollingStopsAtBothEndsWithAndWithoutEndRoom) {
  for (const double room : {0.0, 120.0}) {
    Fixture f;
    f.canvas.setEndRoom(room);
    f.canvas.zoom(8);
    const double fpp = f.canvas.framesPerPoint();
    f.canvas.scroll(-1e9);
    // The lowest origin leaves 24 points before frame 0.
    EXPECT_DOUBLE_EQ(f.canvas.origin(), -24 * fpp);
    const int texts = f.canvas.ruler().texts();
    f.canvas.scroll(-5);
    EXPECT_DOUBLE_EQ(f.canvas.origin(), -24 * fpp);
    EXPECT_EQ(f.canvas.ruler().texts(), texts) << "a cancelled scroll re-lays nothing";
    f.canvas.scroll(1e9);
    // The highest origin puts the content's end 24 points before the end room: at 976 points with
    // no room, at 856 with a room of 120.
    EXPECT_DOUBLE_EQ(f.canvas.origin(), double(100 * second) - fpp * (W - room - 24)) << room;
  }
  // Content shorter than the view: the highest origin is never below the lowest.
  Fixture empty(false);
  // With no placements the scale stays at its starting 4800, and the scroll leaves the origin at
  // -115200, the lowest allowed.
  empty.canvas.scroll(500);
  EXPECT_DOUBLE_EQ(empty.canvas.origin(), -24 * 4800.0);
}

TEST(TimelineCanvas, FitsShortContentAsOneSecondAndOnlyOnce) {
  TimelineCanvas canvas;
  FakeTimelineOwner owner;
  owner.tracks = {Track{EntityID{"v1"}, Track::Kind::voice, "", 0, 0, false, false}};
  // Half a second of content. It is fitted as 48000 frames over 952 points, about 50.4 frames per
  // point, and not as 24000.
  owner.content.placements = {placed(take("k1"), "v1", 0, second / 2)};
  owner.refresh();
  canvas.setOwner(&owner);
  // A fit needs a width, so it waits for the first size and the starting scale remains until then.
  EXPECT_FALSE(canvas.fitted()) << "no width yet";
  EXPECT_EQ(canvas.framesPerPoint(), 4800);
  canvas.setSize({W + 106, 300});
  ASSERT_TRUE(canvas.fitted());
  EXPECT_DOUBLE_EQ(canvas.framesPerPoint(), double(second) / (W - 48));
  EXPECT_DOUBLE_EQ(canvas.origin(), -24 * canvas.framesPerPoint());
  const auto first = canvas.scale();
  // Makes the content 601 seconds long. The fit has already happened once, so showing it must not
  // change the scale.
  owner.content.placements.push_back(placed(take("k2"), "v1", second, 600 * second));
  owner.refresh();
  canvas.show(owner.content);
  EXPECT_EQ(canvas.scale(), first) << "later content keeps the zoom";

  // A new end room re-fits a canvas still at its fitted scale, and only re-lays one the user zoomed.
  canvas.fit();
  const double fitted = canvas.framesPerPoint();
  // The room takes width away from the content, so the same content needs more frames per point.
  canvas.setEndRoom(100);
  EXPECT_GT(canvas.framesPerPoint(), fitted);
  // From here the scale is no longer the fitted one, and the next change of end room has to leave
  // it alone.
  canvas.zoom(2);
  const auto zoomed = canvas.scale();
  canvas.setEndRoom(150);
  EXPECT_EQ(canvas.scale(), zoomed);
}

TEST(TimelineCanvas, BlocksKeepTheirPiecesAndGoInTheSamePass) {
  Fixture f;
  // One clip in two placements: a block's key is the item plus the number of its piece, so these
  // become pieces 0 and 1.
  f.owner.content.placements = {placed(clip("c1"), "m", 0, 10 * second), placed(clip("c1"), "m", 10 * second, 10 * second),
                                placed(take("k1"), "v1", 0, 5 * second)};
  f.owner.refresh();
  using Key = TimelineCanvas::BlockKey;
  const TimelineBlock* first = f.canvas.block(Key{clip("c1"), 0});
  const TimelineBlock* second_ = f.canvas.block(Key{clip("c1"), 1});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second_, nullptr);
  EXPECT_EQ(f.canvas.blocks().size(), 3u);
  f.canvas.zoom(2);
  // Compares addresses: a re-lay has to reuse the block object and not build an equal one.
  EXPECT_EQ(f.canvas.block(Key{clip("c1"), 0}), first) << "kept across re-lays";
  EXPECT_EQ(f.canvas.block(Key{clip("c1"), 1}), second_);
  // Removes the clip's second piece. Its block must be gone when refresh returns, with no clock
  // step in between.
  f.owner.content.placements.erase(f.owner.content.placements.begin() + 1);
  f.owner.refresh();
  EXPECT_EQ(f.canvas.blocks().size(), 2u);
  EXPECT_EQ(f.canvas.block(Key{clip("c1"), 1}), nullptr);
}

TEST(TimelineCanvas, APressedBlockIsDrawnSelectedBeforeTheOwnerSelectsIt) {
  Fixture f;
  const auto* block = f.canvas.block({take("k2"), 0});
  ASSERT_TRUE(block && block->laid());
  EXPECT_FALSE(block->laid()->look.selected);
  // The press alone marks the block. The owner hears of the selection on release, since until then
  // the gesture may still become a drag.
  f.canvas.press(f.at(25 * second, 1));
  EXPECT_TRUE(block->laid()->look.selected);
  EXPECT_FALSE(f.owner.calls.contains(QStringLiteral("select item k2")));
  f.canvas.release();
  EXPECT_TRUE(f.owner.calls.contains(QStringLiteral("select item k2")));
  EXPECT_TRUE(block->laid()->look.selected);
}

TEST(TimelineCanvas, TheRangeIsClippedToTheTimeArea) {
  Fixture f;
  f.canvas.zoom(4, 0.0);
  // A scroll is given in points, so the distance in frames is divided by the scale. This puts 30
  // seconds at the left edge, and the view then reaches to about 56 seconds.
  f.canvas.scroll((double(30 * second) - f.canvas.origin()) / f.canvas.framesPerPoint());
  struct Case {
    std::int64_t start, end;
    double left, width;
  };
  const double fpp = f.canvas.framesPerPoint();
  const double origin = f.canvas.origin();
  const auto x = [&](std::int64_t frame) { return 96 + (double(frame) - origin) / fpp; };
  // The first range ends before the view and keeps an empty rectangle at the left edge. The second
  // is cut on the left, leaving 10 seconds or about 381 points. The third is cut at the right
  // edge.
  for (const Case c : {Case{0, 10 * second, 96, 0}, Case{0, 40 * second, 96, x(40 * second) - 96},
                       Case{35 * second, 200 * second, x(35 * second), W + 96 - x(35 * second)}}) {
    f.owner.timelineSelect(TimelineSelection::range({c.start, c.end}));
    ASSERT_TRUE(f.canvas.rangeRect());
    EXPECT_NEAR(f.canvas.rangeRect()->left(), c.left, 1e-6) << c.start;
    EXPECT_NEAR(f.canvas.rangeRect()->width(), c.width, 1e-6) << c.start;
    EXPECT_EQ(f.canvas.rangeRect()->top(), 22);
  }
  f.owner.timelineSelect(std::nullopt);
  EXPECT_FALSE(f.canvas.rangeRect());
}

TEST(TimelineCanvas, ThePlayheadWithNoLanesIsEightPointsHigh) {
  Fixture f(false);
  f.owner.tracks.clear();
  f.owner.refresh();
  EXPECT_TRUE(f.canvas.playheadShown());
  EXPECT_EQ(f.canvas.playheadLine().height(), 8);
  // The two 96s cancel out: the head is 9 points wide and starts 4.5 left of the line's centre.
  EXPECT_EQ(f.canvas.playheadHead(), QRectF(96 + f.canvas.playheadLine().center().x() - 96 - 4.5, 13, 9, 9));
}

TEST(TimelineCanvas, ReportsCoveredMusicTracksOnlyWhenTheSetChanges) {
  Fixture f;
  f.canvas.setEndRoom(100);
  f.canvas.fit();
  f.covers = 0;
  // The music clip dragged to end inside the room.
  const double fpp = f.canvas.framesPerPoint();
  // The shift that brings the clip's end from 50 seconds to 950 points, halfway into the 100-point
  // room at the right.
  const std::int64_t into = std::int64_t((W - 50) * fpp + f.canvas.origin()) - 50 * second;
  f.drag(f.at(45 * second, 2), f.at(45 * second + into, 2));
  EXPECT_EQ(f.canvas.covered(), (std::set<EntityID>{EntityID{"m"}}));
  EXPECT_EQ(f.owner.controller.covered(), f.canvas.covered());
  // One report for the whole gesture: the press, the move and the release together change the set
  // once.
  EXPECT_EQ(f.covers, 1);
  f.canvas.scroll(0.5);
  f.canvas.scroll(-0.5);
  EXPECT_EQ(f.covers, 1) << "no call without a change";
  // The voice take reaching the end never counts.
  f.drag(f.at(45 * second + into, 2), f.at(45 * second, 2));
  EXPECT_TRUE(f.canvas.covered().empty());
  EXPECT_EQ(f.covers, 2);
}

TEST(TimelineCanvas, RulerStepsAndLabels) {
  struct Case {
    double fpp;
    std::int64_t step;
  };
  // The step is the first one giving labels at least 72 points apart. At 4800 that is 7.2 seconds,
  // so 10; at 10 it is far below a second, so 1; at 720000 it is 1080 seconds, so 1800.
  for (const Case c : {Case{4800, 10 * second}, Case{10, second}, Case{720000, 1800 * second}})
    EXPECT_EQ(TimelineScale(c.fpp, 0).rulerStep(72), c.step) << c.fpp;
  TimelineRuler ruler;
  // At this scale a second is 10 points, so the view covers 3500 to 3600 seconds. The label for
  // 3600 falls right on the far edge and still exists.
  ruler.lay(TimelineScale(4800, 3500 * second), 1000);
  ASSERT_NE(ruler.label(3540 * second), nullptr);
  EXPECT_EQ(ruler.label(3540 * second)->text, QStringLiteral("59:00"));
  EXPECT_EQ(ruler.label(3600 * second)->text, QStringLiteral("1:00:00"));
  EXPECT_EQ(ruler.label(3540 * second)->center, QPointF((3540.0 - 3500) * 10 + 30, 10));
  // A scroll that brings in no new frame moves labels only.
  const int texts = ruler.texts();
  // The origin moves by 4800 frames, which is one point, so the label's centre shifts left by one
  // while no text is laid out again.
  ruler.lay(TimelineScale(4800, 3500 * second + 4800), 1000);
  EXPECT_EQ(ruler.texts(), texts);
  EXPECT_EQ(ruler.label(3540 * second)->center.x(), (3540.0 - 3500) * 10 + 30 - 1);
  // A zoom that changes the step reuses the pool.
  const int made = ruler.made();
  ruler.lay(TimelineScale(48000, 3500 * second), 1000);
  EXPECT_LE(ruler.made(), made);
  EXPECT_LE(int(ruler.labels().size()), TimelineRuler::most);
  // Before frame 0 the labels start at 0.
  TimelineRuler early;
  // The view runs from -2.4 to 97.6 seconds, so ten-second steps from 0 to 90 give ten labels.
  early.lay(TimelineScale(4800, -24 * 4800), 1000);
  EXPECT_NE(early.label(0), nullptr);
  EXPECT_EQ(early.labels().size(), 10u);
}

TEST(TimelineCanvas, TheMeterAndTheControllersLevel) {
  struct Case {
    double fpp, level;
  };
  // The level is logarithmic between the two zoom limits and held to 0 and 1 outside them. For
  // 4800 it is ln(720000 / 4800) / ln(720000 / 10) = 5.01 / 11.18 = 0.448.
  for (const Case c : {Case{10, 1}, Case{5, 1}, Case{720000, 0}, Case{1e7, 0}, Case{4800, 0.448}, Case{48000, 0.242}})
    EXPECT_NEAR(TimelineController::levelOf(c.fpp), c.level, 0.001) << c.fpp;
  ZoomMeter meter;
  meter.setLevel(0);
  // The lowest level still fills 5.4 of the 90 points, so the meter is never drawn empty.
  EXPECT_NEAR(meter.fillRect().width(), 5.4, 1e-9);
  meter.setLevel(1);
  EXPECT_EQ(meter.fillRect().width(), 90);
  TimelineController controller;
  // The zoom is reported before a meter is attached, so attaching one has to pass on the level
  // already known.
  controller.zoomed(4800);
  controller.setMeter(&meter);
  EXPECT_NEAR(meter.level(), 0.448, 0.001);
  meter.fit();  // no canvas: nothing
  // With no canvas attached this has nothing to scroll; the call only has to return.
  controller.revealPlayhead(5);
}

TEST(TimelineController, RegistrationAndCover) {
  TimelineController controller;
  // The cover set is given before anything registers, so the controller has to remember it and
  // apply it at registration.
  controller.cover({EntityID{"m"}});
  StepAsideState covered;
  StepAsideState open;
  controller.registerAside(&covered, EntityID{"m"});
  controller.registerAside(&open, EntityID{"s"});
  EXPECT_TRUE(covered.isAside());
  EXPECT_FALSE(covered.fading()) << "at once, without a fade";
  EXPECT_TRUE(covered.hidden());
  EXPECT_FALSE(open.isAside());
  const int fades = covered.fades();
  controller.registerAside(&covered, EntityID{"m"});
  EXPECT_EQ(covered.fades(), fades) << "a repeat does nothing";
  {
    // Goes out of scope while still registered. The next registration drops its entry, leaving
    // covered, open and next.
    StepAsideState gone;
    controller.registerAside(&gone, EntityID{"x"});
  }
  StepAsideState next;
  controller.registerAside(&next, EntityID{"y"});
  EXPECT_EQ(controller.asides(), 3u) << "the dead entry went";
  // Unlike registration, a change of the set fades: the state is no longer aside at once, but its
  // fade is still running.
  controller.cover({});
  EXPECT_FALSE(covered.isAside());
  EXPECT_TRUE(covered.fading()) << "animated";
  EXPECT_FALSE(covered.hidden());
}

TEST(StepAside, FadesFromWhereItIsAndHidesOnlyWhenTheLastFadeEndsAside) {
  StepAsideState state;
  double now = 0;
  state.setClock([&] { return now; });
  state.step(true, true);
  // The same target again must not start a second fade.
  state.step(true, true);
  EXPECT_EQ(state.fades(), 1);
  now = 0.05;
  state.tick();
  const double part = state.opacity();
  EXPECT_GT(part, 0);
  EXPECT_LT(part, 1);
  state.step(false, true);  // back before the fade ends
  EXPECT_FALSE(state.hidden());
  now = 0.06;
  state.tick();
  // The way back starts from the opacity already reached. A fade restarting from 0 would drop
  // below this bound.
  EXPECT_GE(state.opacity(), part - 0.05);
  // Long past the end of the fade. Since the last one led back into view, the state ends fully
  // opaque and not hidden.
  now = 2;
  state.tick();
  EXPECT_EQ(state.opacity(), 1);
  EXPECT_FALSE(state.hidden());
  state.step(true, true);
  now = 4;
  state.tick();
  EXPECT_EQ(state.opacity(), 0);
  EXPECT_TRUE(state.hidden());
}

TEST(TimelineCanvasClock, SleepsAfterTheWakeSpanAndEveryWakeRestartsIt) {
  Fixture f;
  f.canvas.wake();
  // Two things keep the canvas awake here: open tile requests and the wake span. Answering the
  // tiles leaves the span, which is not over at 0.4 seconds but is at 1.
  f.canvas.advance(0.4, 0.41);
  EXPECT_FALSE(f.canvas.asleep()) << "tiles in flight";
  f.answerTiles();
  f.canvas.advance(0.4, 0.41);
  EXPECT_FALSE(f.canvas.asleep());
  f.now = 1;
  f.canvas.advance(1, 1.01);
  EXPECT_TRUE(f.canvas.asleep());
  const std::vector<std::pair<const char*, std::function<void()>>> wakes = {
      {"content", [&] {
         // The join is taken from the clock, so the content differs from what the canvas last saw.
         f.owner.content.joins = {int(f.now) * second};
         f.owner.refresh();
       }},
      {"press", [&] {
         // Lane 1 holds only k2, from 20 to 30 seconds, so this presses empty lane.
         f.canvas.press(f.at(60 * second, 1));
         f.canvas.release();
       }},
      {"playing", [&] { f.owner.timelineTogglePlay(); }},
      {"frame hook", [&] { f.canvas.setOnFrame([] {}); }},
      {"reveal", [&] { f.canvas.revealPlayhead(0); }},
  };
  for (const auto& [what, wake] : wakes) {
    // Brings the canvas to sleep before each wake. Removing the hook and stopping playback undo
    // the previous entry but can wake the canvas themselves, so the clock is moved past the span
    // once more afterwards.
    f.answerTiles();
    f.now += 1;
    f.canvas.advance(f.now, f.now);
    f.canvas.setOnFrame({});
    if (f.owner.playing) f.owner.timelineTogglePlay();
    f.now += 1;
    f.canvas.advance(f.now, f.now);
    ASSERT_TRUE(f.canvas.asleep()) << what;
    wake();
    EXPECT_FALSE(f.canvas.asleep()) << what;
  }
  // A drag, playing or a frame hook keep it awake past the span.
  f.answerTiles();
  f.canvas.setOnFrame({});
  // The press is left open, so ten seconds later the drag alone keeps the canvas awake.
  f.canvas.press(f.at(60 * second, 1));
  f.now += 10;
  f.canvas.advance(f.now, f.now);
  EXPECT_FALSE(f.canvas.asleep()) << "dragging";
  f.canvas.release();
  f.owner.timelineTogglePlay();
  f.now += 10;
  f.canvas.advance(f.now, f.now);
  EXPECT_FALSE(f.canvas.asleep()) << "playing";
}

TEST(TimelineCanvasClock, FollowsThePlayheadPagesAndStopsForTheWheel) {
  Fixture f;
  f.canvas.zoom(8, 0.0);
  f.canvas.scroll(-1e9);
  const double fpp = f.canvas.framesPerPoint();
  f.owner.timelineTogglePlay();
  // The playhead's place in points from the time area's left edge, with the position cut to a
  // whole frame.
  const auto xOf = [&](double frame) { return (std::trunc(frame) - f.canvas.origin()) / fpp; };
  // Up to the margin nothing scrolls; past it the playhead jumps to 40 points.
  const double start = f.canvas.origin();
  // The margin lies 40 points before the right edge, at 960. The first step beyond it is 973;
  // there the origin jumps so that the playhead stands at 40 points, and the loop runs on into the
  // next page.
  for (double x = 100; x < 2 * W; x += 97) {
    f.owner.position = start + x * fpp;
    f.canvas.advance(0, 0);
    EXPECT_LE(xOf(f.owner.position), W - 40 + 1e-6);
  }
  EXPECT_GT(f.canvas.origin(), 0);
  // A wheel stops following; the playhead passes the edge without a scroll.
  f.canvas.wheel({500, 100}, QPoint(-10, 0), {}, Qt::NoModifier);
  const double origin = f.canvas.origin();
  // 200 points past the right edge. With following stopped by the wheel, the origin must stay.
  f.owner.position = origin + (W + 200) * fpp;
  f.canvas.advance(0, 0);
  EXPECT_EQ(f.canvas.origin(), origin);
  // Seen in view again, it follows once more.
  f.owner.position = origin + 100 * fpp;
  f.canvas.advance(0, 0);
  // At 990 points the playhead is past the margin again, so the page turns only if the step before
  // resumed the following.
  f.owner.position = origin + (W - 10) * fpp;
  f.canvas.advance(0, 0);
  EXPECT_NEAR(xOf(f.owner.position), 40, 1);
}

TEST(TimelineCanvasClock, ARevealDuringADragIsDropped) {
  Fixture f;
  f.canvas.zoom(8, 0.0);
  // Lane 1 is empty before 20 seconds, so this begins a drag over empty lane and no block is
  // moved.
  f.canvas.press(f.at(f.canvas.frameAt(300), 1));
  f.canvas.revealPlayhead(90 * second);
  const double origin = f.canvas.origin();
  // The step that would carry out the reveal finds a drag under way and discards it, so the
  // release later must not bring it back.
  f.canvas.advance(0, 0);
  EXPECT_EQ(f.canvas.origin(), origin);
  EXPECT_FALSE(f.canvas.revealing());
  f.canvas.release();
  f.canvas.advance(0, 0);
  EXPECT_EQ(f.canvas.origin(), origin) << "not kept for later";
  f.canvas.revealPlayhead(90 * second);
  f.canvas.advance(0, 0);
  // A reveal puts the frame at a quarter of the time area, 250 points in. The origin this needs,
  // about 4162437, is below the highest allowed, so the scroll limit does not interfere.
  EXPECT_NEAR((double(90 * second) - f.canvas.origin()) / f.canvas.framesPerPoint(), W / 4, 1e-6);
}

TEST(TimelineCanvasClock, TileLevelsAndAKeyNeverAskedTwiceInFlight) {
  // In these cases the level is the largest power of two not above the frames per point.
  EXPECT_EQ(TimelineCanvas::tileLevel(10), 8);
  EXPECT_EQ(TimelineCanvas::tileLevel(4800), 4096);
  EXPECT_EQ(TimelineCanvas::tileLevel(720000), 524288);
  Fixture f;
  ASSERT_FALSE(f.rendering.empty());
  const std::size_t asked = f.rendering.size();
  EXPECT_EQ(f.canvas.asked(), asked);
  // Both calls go over the same tiles again while the first requests are open, and neither may
  // repeat one.
  f.canvas.layTiles();
  f.canvas.relayout();
  EXPECT_EQ(f.rendering.size(), asked);
  std::set<int> heights;
  for (const auto& [key, done] : f.rendering) {
    heights.insert(key.height);
    EXPECT_EQ(key.level, TimelineCanvas::tileLevel(f.canvas.framesPerPoint()));
    EXPECT_FALSE(key.loop);
  }
  EXPECT_EQ(heights, (std::set<int>{14, 44})) << "music 14 points high, voices 44";
  // Every answer comes back failed: none is asked again until the sources or placements change.
  auto answers = std::move(f.rendering);
  // Emptied before the answers go out, so whatever is in it afterwards was asked because of them
  // or later.
  f.rendering.clear();
  for (auto& [key, done] : answers) done(std::nullopt);
  EXPECT_EQ(f.canvas.asked(), 0u);
  f.canvas.advance(0, 0);
  EXPECT_TRUE(f.rendering.empty());
  // One frame is enough to count as a change of placements, which lets failed tiles be asked for
  // again.
  f.owner.content.placements[1].start += 1;
  f.owner.refresh();
  EXPECT_FALSE(f.rendering.empty());
}

TEST(TimelineCanvasInput, ClicksBelowTheThresholdSelectOrSeek) {
  Fixture f;
  const QPointF on = f.at(25 * second, 1);
  // About 3.5 points along the diagonal still counts as a click. The gesture on the block is
  // cancelled, then the block is selected; nothing is committed.
  f.drag(on, on + QPointF(2.5, 2.5));
  EXPECT_EQ(f.owner.calls, (QStringList{QStringLiteral("cancel"), QStringLiteral("select item k2")}));
  f.owner.calls.clear();
  const QPointF empty = f.at(60 * second, 1);
  // The seek goes to the frame that was pressed and not to the release point two points further
  // on.
  f.drag(empty, empty + QPointF(2, 0));
  EXPECT_EQ(f.owner.calls,
            (QStringList{QStringLiteral("select none"), QStringLiteral("seek %1").arg(f.canvas.frameAt(empty.x()))}));
  f.owner.calls.clear();
  // In the ruler band: the press seeks, a move scrubs, the release adds nothing.
  f.canvas.press({96 + 100, 10});
  f.canvas.move({96 + 150, 10});
  f.canvas.release();
  EXPECT_EQ(f.owner.calls, (QStringList{QStringLiteral("seek %1").arg(f.canvas.frameAt(96 + 100)),
                                        QStringLiteral("seek %1").arg(f.canvas.frameAt(96 + 150))}));
  EXPECT_TRUE(f.canvas.follow().following());
  // Without an owner nothing happens.
  TimelineCanvas bare;
  bare.setSize({400, 300});
  bare.press({200, 100});
  EXPECT_FALSE(bare.dragging());
}

TEST(TimelineCanvasInput, RangeDragsBothWaysAndPastZero) {
  Fixture f;
  const QPointF a = f.at(60 * second, 1);
  const QPointF b = f.at(70 * second, 1);
  f.drag(a, b);
  const auto forward = f.owner.content.selection;
  f.drag(b, a);
  EXPECT_EQ(f.owner.content.selection, forward);
  ASSERT_TRUE(forward && forward->asRange());
  // The selection's start is the earlier end whichever way the drag went, which is why both drags
  // compare equal.
  EXPECT_EQ(forward->asRange()->start, f.canvas.frameAt(a.x()));
  // Past frame 0 the range ends at 0.
  f.drag(f.at(10 * second, 1) + QPointF(0, 0), QPointF(10, a.y()));
  ASSERT_TRUE(f.owner.content.selection && f.owner.content.selection->asRange());
  EXPECT_EQ(f.owner.content.selection->asRange()->start, 0);
  // Moved but back where it began: no range, a seek to the anchor.
  f.owner.calls.clear();
  f.canvas.press(a);
  f.canvas.move(a + QPointF(20, 0));
  f.canvas.move(a);
  f.canvas.release();
  EXPECT_EQ(f.owner.calls, (QStringList{QStringLiteral("select none"), QStringLiteral("seek %1").arg(f.canvas.frameAt(a.x()))}));
}

TEST(TimelineCanvasInput, MovesSnapChangeLanesAndCommitAsOneStep) {
  Fixture f;
  const double fpp = f.canvas.framesPerPoint();
  // k2 (20 to 30 s) dragged so its end lands 5 points short of the clip's start at 40 s: it snaps.
  const QPointF from = f.at(25 * second, 1);
  // Ten seconds are about 95.2 points here, so the drag covers 90.2. The snap closes the gap, and
  // the commit carries exactly 480000 frames; its dash means that the track did not change.
  const double dx = (double(10 * second) / fpp) - 5;
  f.drag(from, from + QPointF(dx, 0));
  EXPECT_EQ(f.owner.calls.filter(QStringLiteral("commit")), QStringList{QStringLiteral("commit move k2 %1 -").arg(10 * second)});
  EXPECT_EQ(f.owner.steps, QStringList{QStringLiteral("move")});
  // Onto the first voice lane: the move names that track; back onto its own: none.
  f.owner.calls.clear();
  // The commit has moved k2 to 30 to 40 seconds, so its middle is now at 35.
  const QPointF now = f.at(35 * second, 1);
  f.canvas.press(now);
  // 78 points up leads from the second voice lane to the first.
  f.canvas.move(now + QPointF(0, -72 - 6));
  f.canvas.move(now + QPointF(20, -72 - 6));
  EXPECT_TRUE(f.owner.calls.last().endsWith(QStringLiteral(" v1")));
  f.canvas.move(now + QPointF(20, 0));
  EXPECT_TRUE(f.owner.calls.last().endsWith(QStringLiteral(" -")));
  f.canvas.release();
}

TEST(TimelineCanvasInput, TrimsFadesAndRefusals) {
  Fixture f;
  f.canvas.zoom(4, 0.0);
  const double fpp = f.canvas.framesPerPoint();
  const QPointF end = f.at(30 * second, 1);
  f.drag(end, end + QPointF(-20, 0));
  // The end moves left by 20 points at about 1260.5 frames each, so the trim is -25210 frames.
  EXPECT_TRUE(f.owner.calls.contains(QStringLiteral("commit trimEnd k2 %1").arg(-std::llround(20 * fpp))));
  // A fade handle on a take does nothing: the take's top strip is its body.
  f.owner.calls.clear();
  // The clip's fade-out handle at its end, in the lane's top strip, dragged right shortens the fade.
  f.owner.content.placements[2].fadeOut = 2 * second;
  f.owner.refresh();
  const auto& lane = f.canvas.content().lanes[2];
  // A two-second fade on a clip ending at 50 seconds begins at 48, and its handle sits there, 4
  // points below the lane's top.
  const QPointF handle(96 + (double(48 * second) - f.canvas.origin()) / fpp, lane.y + 4);
  f.drag(handle, handle + QPointF(10, 0));
  // 10 points are 12605 frames, which leaves a fade of 96000 - 12605 = 83395.
  EXPECT_TRUE(f.owner.calls.contains(QStringLiteral("commit fadeOut c1 %1").arg(2 * second - std::llround(10 * fpp))))
      << f.owner.calls.join(QStringLiteral(" | ")).toStdString();
  // A refused preview keeps the last one; a refused commit draws the content again.
  f.owner.calls.clear();
  const QPointF body = f.at(25 * second, 1);
  f.canvas.press(body);
  f.canvas.move(body + QPointF(30, 0));
  const auto previewed = f.canvas.placements();
  f.owner.refusePreview = true;
  // The owner refuses this position, so the preview of the 30-point move stays and the release
  // commits that one.
  f.canvas.move(body + QPointF(60, 0));
  EXPECT_EQ(f.canvas.placements(), previewed);
  f.owner.refuseCommit = true;
  f.canvas.release();
  EXPECT_TRUE(f.owner.calls.contains(QStringLiteral("commit move k2 %1 -").arg(std::llround(30 * fpp))));
  // The preview must not outlive a refused commit: the canvas goes back to the owner's placements.
  EXPECT_EQ(f.canvas.placements(), f.owner.content.placements);
}

TEST(TimelineCanvasInput, WheelAndPinch) {
  Fixture f;
  f.canvas.zoom(8, 0.0);
  const double fpp = f.canvas.framesPerPoint();
  double origin = f.canvas.origin();
  // A touchpad counts once, a mouse 16 per line.
  EXPECT_TRUE(f.canvas.wheel({500, 100}, QPoint(-10, 0), {}, Qt::NoModifier));
  EXPECT_DOUBLE_EQ(f.canvas.origin(), origin + 10 * fpp);
  origin = f.canvas.origin();
  // An angle delta of 120 is one wheel notch and counts as one line. The sign is turned round, so
  // a negative delta moves the view towards later frames.
  EXPECT_TRUE(f.canvas.wheel({500, 100}, {}, QPoint(-120, 0), Qt::NoModifier));
  EXPECT_DOUBLE_EQ(f.canvas.origin(), origin + 16 * fpp);
  // Vertical wheel scrolls sideways unless the lanes are taller than the view, or Alt is held.
  origin = f.canvas.origin();
  EXPECT_TRUE(f.canvas.wheel({500, 100}, {}, QPoint(0, -120), Qt::NoModifier));
  EXPECT_DOUBLE_EQ(f.canvas.origin(), origin + 16 * fpp);
  // False leaves the event unused, so something around the canvas can scroll vertically with it.
  EXPECT_FALSE(f.canvas.wheel({500, 100}, {}, QPoint(0, -120), Qt::AltModifier));
  f.canvas.setVisibleHeight(100);
  EXPECT_FALSE(f.canvas.wheel({500, 100}, {}, QPoint(0, -120), Qt::NoModifier));
  // Ctrl zooms around the pointer by 1.01 per unit; a pinch by its magnification + 1.
  EXPECT_TRUE(f.canvas.wheel({500, 100}, QPoint(0, 10), {}, Qt::ControlModifier));
  // Ten units multiply to 1.01^10, about 1.105, so the scale goes from about 630.3 to 570.6 frames
  // per point.
  EXPECT_NEAR(f.canvas.framesPerPoint(), fpp / std::pow(1.01, 10), 1e-9);
  EXPECT_FALSE(f.canvas.follow().following());
  const double before = f.canvas.framesPerPoint();
  f.canvas.pinch({500, 100}, 0.5);
  EXPECT_NEAR(f.canvas.framesPerPoint(), before / 1.5, 1e-9);
}

TEST(TimelineCanvasInput, AHeldSpaceTogglesOnceThoughARepeatComesUnmarked) {
  Fixture f;
  // Held a second, as X11 delivers it to Qt on a busy machine: the first repeat's release is read
  // before its press arrives, so neither is marked as a repeat; the next ones are.
  const auto send = [&](QEvent::Type type, bool autoRepeat, quint64 timestamp) {
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(&f.canvas, &event);
  };
  send(QEvent::KeyPress, false, 1000);
  send(QEvent::KeyRelease, false, 1500);
  // Not marked as a repeat, but it has the same timestamp as the release before it. That is the
  // only sign here that the key was never let go.
  send(QEvent::KeyPress, false, 1500);
  send(QEvent::KeyRelease, true, 1533);
  send(QEvent::KeyPress, true, 1533);
  send(QEvent::KeyRelease, false, 2000);
  EXPECT_EQ(f.owner.calls, QStringList{QStringLiteral("toggle")});
}

TEST(TimelineCanvasInput, KeysIgnoreRepeatsAndDropsTakeOnlyLocalFiles) {
  Fixture f;
  EXPECT_TRUE(f.canvas.key(Qt::Key_Space, false));
  // A repeat is reported as handled but does nothing, so the call list below holds one toggle and
  // one remove.
  EXPECT_TRUE(f.canvas.key(Qt::Key_Space, true));
  EXPECT_TRUE(f.canvas.key(Qt::Key_Backspace, false));
  EXPECT_TRUE(f.canvas.key(Qt::Key_Delete, true));
  EXPECT_FALSE(f.canvas.key(Qt::Key_A, false));
  EXPECT_EQ(f.owner.calls, (QStringList{QStringLiteral("toggle"), QStringLiteral("remove")}));
  f.owner.calls.clear();
  const QList<QUrl> two = {QUrl::fromLocalFile(QStringLiteral("/tmp/a.wav")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.wav"))};
  EXPECT_TRUE(f.canvas.drop(two, f.at(10 * second, 2)));
  EXPECT_FALSE(f.canvas.drop({QUrl(QStringLiteral("https://example.com/a.wav"))}, f.at(10 * second, 2)));
  EXPECT_FALSE(f.canvas.drop({}, f.at(10 * second, 2)));
  // Point 390 is below the last lane, so the files are still taken but with no track, written as a
  // dash.
  EXPECT_TRUE(f.canvas.drop(two, QPointF(f.at(10 * second, 2).x(), 390)));
  EXPECT_EQ(f.owner.calls, (QStringList{QStringLiteral("drop 2 at %1 on m").arg(f.canvas.frameAt(f.at(10 * second, 2).x())),
                                        QStringLiteral("drop 2 at %1 on -").arg(f.canvas.frameAt(f.at(10 * second, 2).x()))}));
}

TEST(TimelineTexts, NamesAndClocks) {
  EXPECT_EQ(TimelineTexts::trackName(QString(), 2), QStringLiteral("Voice 2"));
  EXPECT_EQ(TimelineTexts::trackName(QStringLiteral("Sam"), 2), QStringLiteral("Sam"));
  // Tenths are cut and not rounded: 593760 frames are 123.7 tenths, shown as 12.3 seconds.
  EXPECT_EQ(TimelineTexts::tenthsClock(TimelineTexts::tenths(std::llround(12.37 * 48000))), QStringLiteral("0:12.3"));
  // The palette has a period that divides 8, so colour number 8 is colour 0 again.
  EXPECT_EQ(TimelineTexts::palette(8), TimelineTexts::palette(0));
}

}  // namespace
}  // namespace Corvane
