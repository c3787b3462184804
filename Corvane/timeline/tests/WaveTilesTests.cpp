// Waveform tiles: the geometry of each level, bars drawn from real peaks files, loop seams,
// short, missing and growing files, the reader bound, the renderer thread, and the tile store.
#include "TileImages.hpp"
#include "TileReaders.hpp"
#include "WaveTileRenderer.hpp"

#include "StudioTestSupport.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace Corvane {
namespace {

namespace fs = std::filesystem;
using Key = WaveTiles::Key;

// A mono take of `frames` frames: silence, then a stretch at `loud` from `from` to `to`.
fs::path peaksOf(const StudioTest::TempDir& dir, const std::string& name, std::int64_t frames, std::int64_t from = 0,
                 std::int64_t to = 0, float loud = 0.9f) {
  // The loud stretch alternates in sign from frame to frame, so any block inside it reaches the
  // full level both above and below zero. The end is exclusive and is cut at the take's length.
  std::vector<float> samples(std::size_t(frames), 0.0f);
  for (std::int64_t i = from; i < to && i < frames; ++i) samples[std::size_t(i)] = (i % 2 ? loud : -loud);
  const fs::path caf = dir.path / (name + ".caf");
  // Tests may make the same name twice, so the earlier recording and its peaks go first.
  fs::remove(caf);
  fs::remove(dir.path / (name + ".peaks"));
  EXPECT_TRUE(StudioTest::makeTake(caf, samples, 1));
  return dir.path / (name + ".peaks");
}

Key key(fs::path file, std::int64_t level, std::int64_t index = 0, int height = 44) {
  return Key{std::move(file), level, index, height, qRgba(255, 0, 0, 255), std::nullopt};
}

// Columns of the image (in points) that hold any painted pixel.
std::vector<bool> paintedColumns(const QImage& image) {
  // Tiles have two pixels to a point, so two pixel columns fold into one entry.
  std::vector<bool> painted(std::size_t(image.width() / 2), false);
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qAlpha(image.pixel(x, y)) > 0) painted[std::size_t(x / 2)] = true;
  return painted;
}

int paintedRows(const QImage& image, int x) {
  int rows = 0;
  // Only pixels more than half opaque count, which leaves faint smoothed edges out of a bar's
  // height.
  for (int y = 0; y < image.height(); ++y) rows += qAlpha(image.pixel(x, y)) > 128;
  return rows;
}

TEST(WaveTiles, GeometryOfEachLevel) {
  struct Case {
    std::int64_t level, bar, tile;
    double pitch, width;
  };
  // Level is frames per point, so pitch is bar / level: 1280 / 256 = 5 points. Bars are 0.45 of
  // the pitch wide, held between 2 and 6 points: 14.4 becomes 6 and 1.8 becomes 2. A tile holds
  // whole bars, 103 of them at level 256, which makes 515 points or 1,030 pixels; that is why the
  // width varies a little above 1,024.
  const std::vector<Case> cases = {{8, 256, 4096, 32, 6},          {32, 256, 16384, 8, 3.6},
                                   {64, 256, 32768, 4, 2},         {128, 512, 65536, 4, 2},
                                   {256, 1280, 131840, 5, 2.25},   {1024, 4608, 525312, 4.5, 2.025},
                                   {524288, 2411776, 270118912, 2411776.0 / 524288, 2411776.0 / 524288 * 0.45}};
  for (const Case& c : cases) {
    const auto g = WaveTiles::Geometry::of(c.level, 44);
    ASSERT_TRUE(g.has_value()) << c.level;
    EXPECT_EQ(g->bar, c.bar) << c.level;
    EXPECT_EQ(g->tile, c.tile) << c.level;
    EXPECT_DOUBLE_EQ(g->pitch, c.pitch) << c.level;
    EXPECT_DOUBLE_EQ(g->barWidth, c.width) << c.level;
    EXPECT_GE(g->width, 1024) << c.level;
    EXPECT_LE(g->width, 1031) << c.level;
    EXPECT_EQ(g->height, 88);
  }
  // A level or a height of zero has no geometry, and the caller gets an empty optional.
  EXPECT_EQ(WaveTiles::Geometry::of(0, 44), std::nullopt);
  EXPECT_EQ(WaveTiles::Geometry::of(8, 0), std::nullopt);
}

TEST(WaveTiles, KeysOfOneSetDifferOnlyInTheirIndex) {
  const Key a = key("/p/a.peaks", 8, 0);
  Key b = a;
  b.index = 5;
  EXPECT_TRUE(a.sameSet(b));
  EXPECT_NE(a, b);
  // Neighbouring tiles should spread over the hash table, so the index has to take part in the
  // hash although sameSet() ignores it.
  EXPECT_NE(WaveTiles::KeyHash{}(a), WaveTiles::KeyHash{}(b));
  Key taller = a;
  taller.height = 14;
  Key looped = a;
  // Even a loop that starts at 0 with no phase makes another set than no loop.
  looped.loop = WaveTiles::Loop{0, 48000, 0};
  Key painted = a;
  painted.paint = qRgba(0, 0, 255, 255);
  for (const Key& other : {taller, looped, painted}) EXPECT_FALSE(a.sameSet(other));
  EXPECT_EQ(WaveTiles::KeyHash{}(a), WaveTiles::KeyHash{}(Key(a)));
}

TEST(WaveTiles, BarsStandWhereTheTakeIsLoudAndNonePastItsEnd) {
  StudioTest::TempDir dir;
  // 2,560 frames: ten blocks; loud from block 4 to block 6.
  const fs::path file = peaksOf(dir, "short", 2560, 1024, 1536);
  TileReaders readers;
  // At level 8 a bar covers 256 frames, one block of the peaks, so bar n shows block n.
  const auto image = readers.render(key(file, 8));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->size(), QSize(1024, 88));
  EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
  const std::vector<bool> painted = paintedColumns(*image);
  // Ten bars one every 32 points, 6 points wide, centred (inset 13); nothing after them.
  for (int bar = 0; bar < 16; ++bar) {
    const int middle = bar * 32 + 16;
    EXPECT_EQ(painted[std::size_t(middle)], bar < 10) << bar;
    // Bars begin 13 points into their 32, so point 4 has to stay blank.
    EXPECT_FALSE(painted[std::size_t(bar * 32 + 4)]) << "between bars " << bar;
  }
  // Silence draws 2-point bars, the loud stretch full-height ones.
  EXPECT_EQ(paintedRows(*image, 1 * 64 + 32), 4);
  // Here x is in pixels: bar 4 starts at 4 * 64 = 256 and its middle is 32 further on.
  EXPECT_EQ(paintedRows(*image, 4 * 64 + 32), 88);
  // The next tile starts past the end of the peaks.
  EXPECT_EQ(readers.render(key(file, 8, 1)), std::nullopt);
}

TEST(WaveTiles, ALoopShowsItsPhaseAtTheLeftEdgeAndASeamEachRepetition) {
  StudioTest::TempDir dir;
  // Loud only in the first 512 frames of the source.
  const fs::path file = peaksOf(dir, "bed", 8192, 0, 512);
  TileReaders readers;
  Key looped = key(file, 8);
  looped.loop = WaveTiles::Loop{0, 2048, 1024};  // repeats every 256 points, frame 0 shows source 1024
  const auto image = readers.render(looped);
  ASSERT_TRUE(image.has_value());
  // The loud bars (source blocks 0 and 1) sit at tile frames 1024 and 1280 of each repetition.
  for (int repetition = 0; repetition < 2; ++repetition) {
    // Tile frame 1024 shows source frame (1024 + 1024) mod 2048 = 0, the start of the loud part.
    // Its bar's middle is at pixel 1024 / 8 * 2 + 32 = 288, and one repetition later at 800.
    const int loud = (1024 + repetition * 2048) / 8 * 2 + 32;
    EXPECT_EQ(paintedRows(*image, loud), 88) << repetition;
    // One bar to the left is the quiet end of the previous repetition, so the pair of checks pins
    // the seam to an exact bar.
    EXPECT_EQ(paintedRows(*image, loud - 64), 4) << repetition;
  }
  // A loop tile past the end of the file is still an image.
  looped.index = 40;
  EXPECT_TRUE(readers.render(looped).has_value());
}

TEST(WaveTiles, MissingFilesFailAndAreTriedAgainAndGrowingFilesAreReadAgain) {
  StudioTest::TempDir dir;
  const fs::path file = dir.path / "later.peaks";
  TileReaders readers;
  EXPECT_EQ(readers.render(key(file, 8)), std::nullopt);
  // A failed attempt must not take up a place among the open readers.
  EXPECT_EQ(readers.open(), 0u);
  fs::path made = peaksOf(dir, "later", 2560);
  ASSERT_EQ(made, file);
  EXPECT_TRUE(readers.render(key(file, 8)).has_value()) << "tried again";
  EXPECT_EQ(readers.render(key(file, 8, 1)), std::nullopt) << "ten blocks";

  // Recorded again, longer: the reader is opened anew and the new tile is there.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  peaksOf(dir, "later", 20000);
  // Tile 1 covers frames 4096 to 8191. The first recording ended at 2560, the new one runs to
  // 20,000, so an image here proves that the old peaks are no longer in use.
  EXPECT_TRUE(readers.render(key(file, 8, 1)).has_value());
}

TEST(WaveTiles, AtMostTheBoundOfReadersStaysOpen) {
  StudioTest::TempDir dir;
  TileReaders readers(2);
  const fs::path a = peaksOf(dir, "a", 2560), b = peaksOf(dir, "b", 2560), c = peaksOf(dir, "c", 2560);
  readers.render(key(a, 8));
  readers.render(key(b, 8));
  // Makes b the least recently used, although a was opened first; a bound that closed readers in
  // opening order would drop a instead.
  readers.render(key(a, 8));  // a used last
  readers.render(key(c, 8));
  EXPECT_EQ(readers.open(), 2u);
  EXPECT_TRUE(readers.holds(a));
  EXPECT_FALSE(readers.holds(b)) << "the least recently used closes";
  EXPECT_TRUE(readers.holds(c));
}

TEST(WaveTiles, TheRendererAnswersOnTheMainThreadOnlyWhileTheAskerLives) {
  StudioTest::TempDir dir;
  const fs::path file = peaksOf(dir, "r", 2560);
  WaveTileRenderer renderer;
  std::vector<std::optional<QImage>> got;
  auto asker = std::make_unique<QObject>();
  auto gone = std::make_unique<QObject>();
  const auto main = std::this_thread::get_id();
  bool onMain = true;
  const auto done = [&](const Key&, std::optional<QImage> image) {
    onMain = onMain && std::this_thread::get_id() == main;
    got.push_back(std::move(image));
  };
  renderer.request(key(file, 8), gone.get(), done);
  // Destroyed before the event loop has run, so the answer cannot have been delivered yet,
  // whatever the renderer thread has done by now.
  gone.reset();
  renderer.request(key(file, 8), asker.get(), done);
  // Tile 3 starts at frame 12,288, far past the take's 2,560. A failure must still be answered,
  // with an empty image, or the asker would wait for ever.
  renderer.request(key(file, 8, 3), asker.get(), done);
  QElapsedTimer timer;
  timer.start();
  while (got.size() < 2 && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // One more round after the second answer, so that a stray third one would show in the count.
  QCoreApplication::processEvents();
  ASSERT_EQ(got.size(), 2u) << "the gone asker hears nothing";
  EXPECT_TRUE(got[0].has_value());
  // The answers come in the order of the requests.
  EXPECT_FALSE(got[1].has_value());
  EXPECT_TRUE(onMain);
}

TEST(TileImages, TheBudgetEvictsTheLeastRecentlyUsedDownToATenthBelow) {
  TileImages store;
  const QImage tile(1024, 88, QImage::Format_ARGB32_Premultiplied);  // 360,448 bytes
  const std::int64_t size = 360448;
  store.add(tile, key("/p/a", 8, 0));
  store.add(tile, key("/p/a", 8, 0));
  EXPECT_EQ(store.bytes, size) << "the same key stored twice";
  // Marks the tile as failed, so that storing an image for it can be seen to clear the mark.
  store.failed.insert(key("/p/a", 8, 1));
  store.add(tile, key("/p/a", 8, 1));
  EXPECT_FALSE(store.failed.contains(key("/p/a", 8, 1)));

  // The largest number of tiles that stays within the budget. Tiles 0 and 1 are already stored, so
  // the loop starts at 2 and the store ends up full with nothing evicted.
  const std::int64_t fits = TileImages::budget / size;  // 279 tiles
  for (std::int64_t i = 2; i < fits; ++i) store.add(tile, key("/p/a", 8, i));
  EXPECT_EQ(store.images.size(), std::size_t(fits));
  // Using tile 0 makes it recent, which leaves tile 1 as the oldest.
  EXPECT_TRUE(store.use(key("/p/a", 8, 0)) != nullptr) << "given to a layer just now";
  store.add(tile, key("/p/a", 8, fits));
  EXPECT_LE(store.bytes, TileImages::afterEviction);
  // Each eviction frees one tile, so stopping at the first total within the limit leaves less than
  // one tile of slack.
  EXPECT_GT(store.bytes, TileImages::afterEviction - size) << "it stops as soon as it is below";
  EXPECT_TRUE(store.images.contains(key("/p/a", 8, 0))) << "the tile just used survives";
  EXPECT_FALSE(store.images.contains(key("/p/a", 8, 1))) << "the oldest goes";
  EXPECT_TRUE(store.images.contains(key("/p/a", 8, fits)));
  // Recounts from the images themselves, so a running total that drifts on replacing or evicting
  // would be caught.
  std::int64_t held = 0;
  for (const auto& [k, entry] : store.images) held += entry.image.bytesPerLine() * entry.image.height();
  EXPECT_EQ(held, store.bytes);
}

}  // namespace
}  // namespace Corvane
