/*
 * Turns a key into a strip of bars in three steps: Geometry::of() fixes the sizes for the level,
 * render() maps the tile's index to frames, and drawBars() reads the peaks for those frames and
 * paints them. A looping key is painted one repetition at a time, with the tile's range translated
 * into source frames for each. Bars sit on a grid counted from source frame 0, so neighbouring
 * plain tiles agree on where bars fall.
 */
#include "WaveTiles.hpp"

#include "AudioCore/Peaks.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Corvane {

namespace {

constexpr std::int64_t block = 256;

// Integer division cuts toward zero, which already rounds a negative up: 5 over 4 gives 2, -5 over
// 4 gives -1. b must be positive.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? (a + b - 1) / b : a / b; }

// Draws the rounded bars of the source frames [from, to); `origin` is the frame at the tile's left
// edge. Each bar is filled on its own: Qt's raster engine fills one path of a hundred rounded
// bars about fifteen times slower than the hundred bars one by one.
void drawBars(QPainter& painter, std::int64_t from, std::int64_t to, std::int64_t origin, const WaveTiles::Key& key,
             const WaveTiles::Geometry& g, const AudioCore::Peaks& peaks) {
  const std::int64_t per = g.bar / block;
  const std::int64_t available = ceilDiv(peaks.blocks, per);
  // The range is rounded outwards, so bars cut by either end are drawn whole; past the last peaks
  // there is nothing to draw.
  const std::int64_t first = std::max<std::int64_t>(from / g.bar, 0);
  const std::int64_t end = std::min(available, ceilDiv(to, g.bar));
  const std::int64_t count = end - first;
  if (count <= 0) return;
  std::vector<float> pairs(std::size_t(count) * 2, 0.0f);
  peaks.read(first * per, per, count, pairs.data());
  const double level = double(key.level);
  const double height = key.height;
  const double w = g.barWidth;
  for (std::int64_t j = 0; j < count; ++j) {
    const double lo = pairs[std::size_t(2 * j)];
    const double hi = pairs[std::size_t(2 * j + 1)];
    const double peak = std::max(std::abs(lo), std::abs(hi)) * 1.3;
    // Peaks are boosted by 1.3 and capped at the full height: at height 40, a peak of 0.5 gives a
    // 26-point bar, and silence still gives 2 points.
    const double h = peak < 1 ? std::max(peak * height, 2.0) : std::max(height, 2.0);
    const double x = g.inset + double(first * g.bar - origin) / level + g.pitch * double(j);
    painter.drawRoundedRect(QRectF(x, (height - h) / 2, w, h), w / 2, std::min(h / 2, w / 2));
  }
}

}  // namespace

bool WaveTiles::Key::sameSet(const Key& other) const {
  return file == other.file && level == other.level && height == other.height && paint == other.paint &&
         loop == other.loop;
}

std::size_t WaveTiles::KeyHash::operator()(const Key& key) const noexcept {
  std::size_t h = std::filesystem::hash_value(key.file);
  const auto mix = [&h](std::size_t value) { h ^= value + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<std::int64_t>{}(key.level));
  mix(std::hash<std::int64_t>{}(key.index));
  mix(std::hash<int>{}(key.height));
  mix(std::hash<QRgb>{}(key.paint));
  if (key.loop) {
    mix(1);
    mix(std::hash<std::int64_t>{}(key.loop->start));
    mix(std::hash<std::int64_t>{}(key.loop->length));
    mix(std::hash<std::int64_t>{}(key.loop->phase));
  } else {
    mix(0);
  }
  return h;
}

std::optional<WaveTiles::Geometry> WaveTiles::Geometry::of(std::int64_t level, int height) {
  // Beyond this the tile's frames no longer fit in 64 bits; the canvas stops at 720,000.
  constexpr std::int64_t highest = std::int64_t{1} << 40;
  if (level < 1 || level > highest || height < 1 || height > 4096) return std::nullopt;
  Geometry g;
  // At level 1,024, 18.4 blocks round to 18, so a bar is 4,608 frames; the tile then rounds up to
  // 114 bars, 525,312 frames or 513 points, and is 1,026 pixels wide.
  g.bar = std::max<std::int64_t>(1, std::llround(double(level) * 4.6 / double(block))) * block;
  g.tile = (g.bar + 512 * level - 1) / g.bar * g.bar;
  const double width = std::ceil(double(g.tile) / double(level) * 2);
  if (!(width >= 1 && width <= 1 << 15)) return std::nullopt;
  g.width = int(width);
  g.height = height * 2;
  g.pitch = double(g.bar) / double(level);
  g.barWidth = std::clamp(g.pitch * 0.45, 2.0, 6.0);
  g.inset = (g.pitch - g.barWidth) / 2;
  return g;
}

std::optional<QImage> WaveTiles::render(const Key& key, const AudioCore::Peaks& peaks) {
  const auto geometry = Geometry::of(key.level, key.height);
  if (!geometry) return std::nullopt;
  const Geometry& g = *geometry;
  // Tile-space frames; an index too large for them gives no tile.
  if (key.index < 0 || key.index > std::numeric_limits<std::int64_t>::max() / g.tile - 1) return std::nullopt;
  const std::int64_t start = key.index * g.tile;
  const std::int64_t end = start + g.tile;
  if (!key.loop && peaks.blocks <= start / block) return std::nullopt;

  QImage image(g.width, g.height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(2, 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(key.paint));
  const double level = double(key.level);

  // A loop without length is drawn plain, as the division below needs a positive length.
  if (!key.loop || key.loop->length <= 0) {
    drawBars(painter, start, end, start, key, g, peaks);
    return image;
  }
  const Loop& loop = *key.loop;
  // With length 10,000 and phase 3,000, tile 0 starts in repetition 0, whose first frame is
  // -3,000: source offsets from 3,000 show until frame 7,000, where repetition 1 begins.
  std::int64_t repetition = (start + loop.phase) / loop.length;
  std::int64_t from = repetition * loop.length - loop.phase;
  while (from < end) {
    const std::int64_t a = std::max(from, start);
    const std::int64_t b = std::min(end, from + loop.length);
    painter.save();
    // A repetition's bars never spill over its seam.
    painter.setClipRect(QRectF(double(a - start) / level, 0, double(b - a) / level, key.height));
    // The origin is the source frame this repetition would have at the tile's left edge, so it may
    // lie before the loop's start.
    drawBars(painter, loop.start + (a - from), loop.start + (b - from), loop.start + (start - from), key, g, peaks);
    painter.restore();
    ++repetition;
    from = repetition * loop.length - loop.phase;
  }
  return image;
}

}  // namespace Corvane
