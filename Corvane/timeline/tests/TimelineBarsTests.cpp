// A block's waveform bars without a window: tiles made and dropped as the wanted range scrolls,
// the swap of levels with all, some and no images in the store, two quick level changes,
// failed tiles, and the origin of plain and looping placements.
#include "TimelineBars.hpp"

#include <gtest/gtest.h>

#include <set>

namespace Corvane {
namespace {

using Key = WaveTiles::Key;

// Keys from here differ in level and index alone, so a test can build an equal key again to look
// up a tile laid earlier.
Key keyAt(std::int64_t level, std::int64_t index = 0) {
  return Key{"/p/s.peaks", level, index, 44, qRgba(200, 100, 50, 255), std::nullopt};
}

// Levels are not told apart here; tests that change level check it separately.
std::set<std::int64_t> indices(const TimelineBars::Tiles& tiles) {
  std::set<std::int64_t> found;
  for (const auto& [key, tile] : tiles) found.insert(key.index);
  return found;
}

QImage tileImage() { return QImage(8, 8, QImage::Format_ARGB32_Premultiplied); }

struct Bars : testing::Test {
  TimelineBars bars;
  TileImages images;
  std::vector<Key> missing;

  void cache(std::int64_t level, std::int64_t from, std::int64_t to) {
    for (std::int64_t i = from; i < to; ++i) images.add(tileImage(), keyAt(level, i));
  }
  // Lays at as many frames a point as the level, so a tile is 512 points wide. `missing` is
  // emptied first and afterwards holds what this one call asked for.
  void lay(std::int64_t level, std::int64_t from, std::int64_t to, std::int64_t sourceStart = 0) {
    missing.clear();
    bars.layTiles({from, to}, keyAt(level), sourceStart, double(level), images, missing);
  }
  // Also true without any tiles, so it says something only beside a check that tiles exist.
  bool allShown() const {
    return std::all_of(bars.tiles().begin(), bars.tiles().end(), [](const auto& t) { return !t.second.hidden; });
  }
};

TEST_F(Bars, ScrollingDropsATileAtOneEndAndAddsOneAtTheOther) {
  cache(8, 0, 5);
  lay(8, 0, 3);
  EXPECT_EQ(indices(bars.tiles()), (std::set<std::int64_t>{0, 1, 2}));
  EXPECT_TRUE(missing.empty());
  const QRectF second = bars.tiles().at(keyAt(8, 1)).frame;
  lay(8, 1, 4);
  EXPECT_EQ(indices(bars.tiles()), (std::set<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(bars.tiles().at(keyAt(8, 1)).frame, second) << "a kept tile keeps its place";
  EXPECT_EQ(second, QRectF(512, 0, 512, 44)) << "4,096 frames a tile at level 8";
}

TEST_F(Bars, ALevelChangeWithEveryImageHeldSwapsAtOnce) {
  cache(8, 0, 2);
  cache(16, 0, 1);
  lay(8, 0, 2);
  // One tile of level 16 spans 8,192 frames, as much as the two tiles of level 8 it replaces.
  lay(16, 0, 1);
  EXPECT_TRUE(bars.stale().empty());
  EXPECT_EQ(indices(bars.tiles()), std::set<std::int64_t>{0});
  EXPECT_EQ(bars.tiles().begin()->first.level, 16);
  EXPECT_TRUE(allShown());
}

TEST_F(Bars, ALevelChangeWithoutImagesKeepsTheOldTilesUntilTheNewOnesArrive) {
  cache(8, 0, 2);
  lay(8, 0, 2);
  // No level 16 image is in the store yet, so the level 8 tiles move to the stale set instead of
  // being dropped.
  lay(16, 0, 2);
  EXPECT_EQ(indices(bars.stale()), (std::set<std::int64_t>{0, 1})) << "the old level stays on screen";
  EXPECT_FALSE(allShown()) << "the new tiles wait hidden";
  EXPECT_EQ(missing, (std::vector<Key>{keyAt(16, 0), keyAt(16, 1)}));
  // One arrives: still incomplete. Both: the swap.
  cache(16, 0, 1);
  lay(16, 0, 2);
  EXPECT_EQ(missing, std::vector<Key>{keyAt(16, 1)}) << "a tile with its image is not looked up again";
  // One image of two is not enough: the swap waits for the whole range, so the two levels never
  // show half and half.
  EXPECT_FALSE(bars.stale().empty());
  cache(16, 1, 2);
  lay(16, 0, 2);
  EXPECT_TRUE(bars.stale().empty());
  EXPECT_TRUE(allShown());
}

TEST_F(Bars, TwoQuickLevelChangesKeepTheLastCompleteSet) {
  cache(8, 0, 2);
  lay(8, 0, 2);
  lay(16, 0, 1);  // incomplete
  lay(32, 0, 1);  // the half-filled set is thrown away
  // The stale set is still level 8, the last one that was complete, and not the level 16 set that
  // never got its image.
  EXPECT_EQ(bars.stale().begin()->first.level, 8);
  EXPECT_EQ(indices(bars.stale()), (std::set<std::int64_t>{0, 1}));
  EXPECT_EQ(bars.tiles().begin()->first.level, 32);
  // Stale tiles are laid again at the new scale: tile 1 starts at frame 4,096, which is point 128
  // at 32 frames a point.
  EXPECT_EQ(bars.stale().at(keyAt(8, 1)).frame, QRectF(128, 0, 128, 44)) << "placed for level 32";
}

TEST_F(Bars, FailedTilesCountAsDone) {
  cache(8, 0, 1);
  lay(8, 0, 1);
  images.failed.insert(keyAt(16, 0));
  lay(16, 0, 1);
  EXPECT_TRUE(missing.empty()) << "not asked for again";
  EXPECT_TRUE(bars.stale().empty()) << "and not holding back the swap";
  // The failed tile keeps its entry, with no image to draw.
  EXPECT_TRUE(bars.tiles().at(keyAt(16, 0)).image.isNull());
}

TEST_F(Bars, AnEmptyRangeDropsEverything) {
  cache(8, 0, 2);
  lay(8, 0, 2);
  lay(16, 0, 1);
  // Level 16 is waiting and level 8 is stale at this point, so the empty range has both sets to
  // drop.
  lay(16, 0, 0);
  EXPECT_TRUE(bars.tiles().empty());
  EXPECT_TRUE(bars.stale().empty());
  lay(8, 0, 2);
  bars.clearTiles();
  EXPECT_TRUE(bars.tiles().empty());
}

TEST_F(Bars, PlainTilesCountFromTheSourceStartAndLoopsFromTheBlock) {
  cache(8, 0, 3);
  lay(8, 1, 2, 4096);
  EXPECT_EQ(bars.tiles().at(keyAt(8, 1)).frame.x(), 0) << "tile 1 starts at source frame 4,096";
  lay(8, 1, 2, 2048);
  // Tile 1 starts 4,096 - 2,048 = 2,048 frames into the block, 256 points at level 8.
  EXPECT_EQ(bars.tiles().at(keyAt(8, 1)).frame.x(), 256) << "a trimmed start moves every tile";
  Key looped = keyAt(8);
  looped.loop = WaveTiles::Loop{0, 48000, 0};
  // The source start of 4,096 is ignored for a loop; a plain tile 0 would stand at -512.
  EXPECT_EQ(TimelineBars::frameOf(looped, 4096, 8).x(), 0);
}

}  // namespace
}  // namespace Corvane
