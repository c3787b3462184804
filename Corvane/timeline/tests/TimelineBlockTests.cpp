// A timeline block laid without a window: its frame, hiding off screen, equal lays and pure
// moves, waveform strips, the label's widths, the level and inner scale, the playhead split,
// marks and handles, and the tiles it wants.
#include "TimelineBlock.hpp"

#include <gtest/gtest.h>

namespace Corvane {
namespace {

using VezuveVor::EntityID;
using VezuveVor::Fade;
using VezuveVor::Lane;
using VezuveVor::Placement;
using VezuveVor::Track;

// Every number after the length is 0, so a placement has no fades, no loop and no source offset
// until a test sets them. The ids are fixed, and `clip` chooses between a clip and a take.
Placement placement(std::int64_t start, std::int64_t length, bool clip = true) {
  return Placement{clip ? Placement::Item::clip(EntityID{"c1"}) : Placement::Item::take(EntityID{"k1"}),
                   EntityID{"t1"}, EntityID{"s1"}, start, length, 0, 0, 0, 0, 0, true, true, Fade::none, Fade::none};
}

// Blocks sit 4 points inside their lane at the top and bottom: this lane's 72 points give a block
// 64 high, the music lane's 40 give 32.
const Lane voiceLane{EntityID{"t1"}, Track::Kind::voice, 28, 72};
const Lane musicLane{EntityID{"t1"}, Track::Kind::music, 106, 40};

TimelineBlock::Look look(Track::Kind kind, QString name = {}, bool selected = false) {
  return {QColor(200, 120, 40), QColor(90, 90, 90), QColor(250, 240, 220), kind, false, selected, std::move(name)};
}

const TimelineBlock::Visible wide{-2, 2000};

TEST(TimelineBlock, FrameAndOffScreenHiding) {
  TimelineBlock block;
  // At 10 frames a point the block starts at 480 / 10 = 48 and would be half a point wide; the
  // minimum of 3 applies.
  block.lay(placement(480, 5), musicLane, 10, look(Track::Kind::music), wide);
  EXPECT_EQ(block.frame(), QRectF(48, 110, 3, 32)) << "a few frames still 3 points wide";

  // One range lies to the right of the block at 48 to 51 and one to the left of it.
  for (const TimelineBlock::Visible off : {TimelineBlock::Visible{100, 200}, TimelineBlock::Visible{-100, 40}}) {
    TileImages images;
    images.add(QImage(8, 8, QImage::Format_ARGB32_Premultiplied), WaveTiles::Key{"/p", 8, 0, 14, 0, std::nullopt});
    std::vector<WaveTiles::Key> missing;
    // A tile is put in by hand first; otherwise the check for no tiles would pass without the
    // block having dropped anything.
    block.played.layTiles({0, 1}, WaveTiles::Key{"/p", 8, 0, 14, 0, std::nullopt}, 0, 8, images, missing);
    block.lay(placement(480, 5), musicLane, 10, look(Track::Kind::music), off);
    EXPECT_TRUE(block.hidden());
    EXPECT_TRUE(block.played.tiles().empty()) << "no tiles off screen";
  }
  block.lay(placement(480, 5), musicLane, 10, look(Track::Kind::music), wide);
  EXPECT_FALSE(block.hidden()) << "shown again when it scrolls back";
}

TEST(TimelineBlock, EqualLaysChangeNothingAndAPureMoveOnlyTheFrameAndSplit) {
  TimelineBlock block;
  Placement p = placement(48000, 96000);
  p.fadeIn = 4800;
  p.inFade = Fade{4800, VezuveVor::Curve::linear, 0, 0};
  // The playhead has to lie inside the block both before and after the move for the split to
  // change: it goes from (60,000 - 48,000) / 100 = 120 points to (60,000 - 52,800) / 100 = 72.
  block.play(60000);
  block.lay(p, musicLane, 100, look(Track::Kind::music, "Bed"), wide);
  const QPainterPath fades = block.fades();
  EXPECT_FALSE(fades.isEmpty());
  // Tests compare this counter with its later value, since the first lay makes a number of changes
  // of its own.
  const int laid = block.changes();
  block.lay(p, musicLane, 100, look(Track::Kind::music, "Bed"), wide);
  EXPECT_EQ(block.changes(), laid) << "equal lays write nothing";

  Placement moved = p;
  moved.start += 4800;
  Lane lower = musicLane;
  lower.y += 46;
  block.lay(moved, lower, 100, look(Track::Kind::music, "Bed"), wide);
  EXPECT_EQ(block.changes(), laid + 2) << "the frame and the playhead split";
  // 52,800 / 100 = 528 across, and 106 + 46 + 4 = 156 down.
  EXPECT_EQ(block.frame().topLeft(), QPointF(528, 156));
  // The fade path is in the block's own coordinates, so a move leaves it valid.
  EXPECT_EQ(block.fades(), fades);
}

TEST(TimelineBlock, StripsLabelsAndLevels) {
  TimelineBlock voice;
  voice.lay(placement(0, 48000, false), voiceLane, 100, look(Track::Kind::voice, "Named"), wide);
  EXPECT_EQ(voice.waveHeight(), 44);
  EXPECT_EQ(voice.waveTop(), (64 - 44) * 0.5);
  // A voice block shows no label even when its look carries a name.
  EXPECT_FALSE(voice.labelShown());

  TimelineBlock music;
  // 40 points wide, no fade-in: lead 6, room 28; a long name is cut to 24 points centred at 18.
  music.lay(placement(0, 400), musicLane, 10, look(Track::Kind::music, "A rather long name for a bed"), wide);
  EXPECT_EQ(music.waveHeight(), 14);
  EXPECT_EQ(music.waveTop(), 15);
  EXPECT_TRUE(music.labelShown());
  EXPECT_EQ(music.labelWidth(), 24);
  EXPECT_EQ(music.labelCenter(), QPointF(18, 8));
  // 29 points wide: narrower than lead + 24, no label.
  music.lay(placement(0, 290), musicLane, 10, look(Track::Kind::music, "A rather long name for a bed"), wide);
  EXPECT_FALSE(music.labelShown());
  // Wide enough for the whole name.
  music.lay(placement(0, 40000), musicLane, 10, look(Track::Kind::music, "Bed"), wide);
  // At 4,000 points there is room to spare, so the width is that of the text and not of the block.
  EXPECT_EQ(music.labelWidth(), TimelineBlock::measure(QStringLiteral("Bed")));

  struct Case {
    double framesPerPoint;
    std::int64_t level;
  };
  // The level is the largest power of two not above the frames per point, and at least 1: 3 gives
  // 2, 1,000 gives 512 and 0.5 gives 1.
  for (const Case c : {Case{1.5, 1}, Case{2, 2}, Case{3, 2}, Case{1000, 512}, Case{0.5, 1}}) {
    TimelineBlock block;
    block.lay(placement(0, 48000), musicLane, c.framesPerPoint, look(Track::Kind::music), {-2, 1e9});
    EXPECT_EQ(TimelineBlock::levelOf(c.framesPerPoint), c.level) << c.framesPerPoint;
    // The inner scale makes up the difference between level and zoom: level 2 at 3 frames a point
    // is drawn at two thirds of its width, level 1 at 0.5 at twice its width.
    EXPECT_DOUBLE_EQ(block.innerScale(), double(c.level) / c.framesPerPoint);
  }
}

TEST(TimelineBlock, ThePlayheadSplitsPlayedFromQuiet) {
  TimelineBlock block;
  // 2,000 frames at 8 a point make the block 250 points wide; the windows below are measured from
  // its left edge.
  block.lay(placement(1000, 2000), musicLane, 8, look(Track::Kind::music), wide);
  block.play(500);
  EXPECT_TRUE(block.played.windowHidden()) << "before the start";
  EXPECT_FALSE(block.quiet.windowHidden());
  block.play(2000);
  // (2,000 - 1,000) / 8 = 125, so the playhead falls in the middle and each strip gets half.
  EXPECT_EQ(block.played.window(), QRectF(0, 15, 125, 14));
  EXPECT_EQ(block.quiet.window(), QRectF(125, 15, 125, 14));
  // The quiet strip is shifted back by the window's own offset, so its bars continue where the
  // played ones stop instead of starting over.
  EXPECT_EQ(block.quiet.stripOrigin(), QPointF(-125, 0));
  block.play(9000);
  EXPECT_TRUE(block.quiet.windowHidden()) << "after the end";
  EXPECT_FALSE(block.played.windowHidden());
}

TEST(TimelineBlock, MarksAndHandles) {
  TimelineBlock plain;
  plain.lay(placement(0, 48000), musicLane, 100, look(Track::Kind::music), wide);
  EXPECT_TRUE(plain.fades().isEmpty());
  EXPECT_TRUE(plain.loops().isEmpty());

  Placement looping = placement(0, 48000);
  looping.loopLength = 500;  // 5 points at 100 frames a point: no ticks
  plain.lay(looping, musicLane, 100, look(Track::Kind::music), wide);
  EXPECT_TRUE(plain.loops().isEmpty());
  looping.loopLength = 12000;
  looping.loopPhase = 2000;
  plain.lay(looping, musicLane, 100, look(Track::Kind::music), wide);
  // Each tick is a move and a line, two elements, so four ticks make 8. The first comes when the
  // rest of the started loop has run out: 12,000 - 2,000 = 10,000 frames, at point 100.
  EXPECT_EQ(plain.loops().elementCount(), 8) << "ticks at 10,000, 22,000, 34,000 and 46,000 frames";
  EXPECT_EQ(plain.loops().elementAt(0).x, 100);

  TimelineBlock voice;
  Placement inner = placement(0, 48000, false);
  // With neither end held, a selected block keeps its outline but has nothing to drag.
  inner.holdsStart = inner.holdsEnd = false;
  voice.lay(inner, voiceLane, 100, look(Track::Kind::voice, {}, true), wide);
  EXPECT_TRUE(voice.outlineShown());
  EXPECT_TRUE(voice.handles().isEmpty());

  TimelineBlock music;
  music.lay(placement(0, 48000), musicLane, 100, look(Track::Kind::music, {}, true), wide);
  // 16 is half the block's height of 32, where the handle at the leading edge is looked for.
  EXPECT_TRUE(music.handles().boundingRect().contains(QPointF(4.5, 16)));
  EXPECT_EQ(music.handles().boundingRect().top(), -4) << "fade handles straddle the top edge";
}

TEST(TimelineBlock, WantedTilesCoverTheVisiblePart) {
  // Level 64: 32,768 frames a tile. A plain placement counts from its source start.
  Placement p = placement(0, 200000);
  p.sourceStart = 40000;
  const QRectF frame(0, 0, 200000.0 / 64, 32);
  // The lower bound is rounded down and the upper one, which is exclusive, up: source frames
  // 40,000 to 240,000 touch tiles 1 to 7.
  EXPECT_EQ(TimelineBlock::wantedTiles(p, frame, {-2, 1e9}, 64, 64).lower, 1);
  EXPECT_EQ(TimelineBlock::wantedTiles(p, frame, {-2, 1e9}, 64, 64).upper, 8);
  // Points 1,000 to 1,500 at 64 frames a point are frames 64,000 to 96,000 of the block. With the
  // source start added, that makes tiles 3 and 4, so the bounds are 3 and 5.
  const auto some = TimelineBlock::wantedTiles(p, frame, {1000, 1500}, 64, 64);
  EXPECT_EQ(some.lower, (40000 + 64000) / 32768);
  EXPECT_EQ(some.upper, (40000 + 96000 + 32767) / 32768);
  p.loopLength = 48000;
  EXPECT_EQ(TimelineBlock::wantedTiles(p, frame, {-2, 1e9}, 64, 64).lower, 0) << "loops count from the block";
}

}  // namespace
}  // namespace Corvane
