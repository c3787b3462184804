/*
 * Keeps rendered tiles and a running total of their bytes, with a clock that rises on each add and
 * each successful use, so the lowest stamps mark the tiles to evict first.
 */
#include "TileImages.hpp"

#include <algorithm>
#include <vector>

namespace Corvane {

namespace {

std::int64_t bytesOf(const QImage& image) { return std::int64_t(image.bytesPerLine()) * image.height(); }

}  // namespace

void TileImages::add(QImage image, const WaveTiles::Key& key) {
  ++clock;
  const std::int64_t size = bytesOf(image);
  // A replaced image leaves the total first, or its bytes would stay counted after it is gone.
  if (const auto held = images.find(key); held != images.end()) bytes -= bytesOf(held->second.image);
  images[key] = Entry{std::move(image), clock};
  bytes += size;
  failed.erase(key);
  if (bytes <= budget) return;
  std::vector<std::pair<std::int64_t, WaveTiles::Key>> byUse;
  byUse.reserve(images.size());
  for (const auto& [held, entry] : images) byUse.emplace_back(entry.laid, held);
  std::stable_sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [laid, held] : byUse) {
    if (bytes <= afterEviction) break;
    const auto found = images.find(held);
    bytes -= bytesOf(found->second.image);
    images.erase(found);
  }
}

const QImage* TileImages::use(const WaveTiles::Key& key) {
  const auto found = images.find(key);
  if (found == images.end()) return nullptr;
  found->second.laid = ++clock;
  // Points into the map, so it is good only until a later add evicts the entry.
  return &found->second.image;
}

}  // namespace Corvane
