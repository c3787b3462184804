#pragma once

#include "WaveTiles.hpp"

#include <QImage>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace Corvane {

// One canvas's rendered tiles on the main thread, under a budget of image bytes: storing past
// the budget evicts the least recently stored or used tiles down to the budget less a tenth.
// Keys whose rendering failed are remembered, so they are not asked for again until the canvas
// forgets them (when the timeline's sources or placements change).
struct TileImages {
  struct Entry {
    QImage image;
    std::int64_t laid = 0;  // the clock at its last storing or use
  };
  static constexpr std::int64_t budget = 100663296;                  // 96 MiB
  static constexpr std::int64_t afterEviction = budget - budget / 10;  // 90,596,967

  std::unordered_map<WaveTiles::Key, Entry, WaveTiles::KeyHash> images;
  std::unordered_set<WaveTiles::Key, WaveTiles::KeyHash> failed;
  std::int64_t clock = 0;
  std::int64_t bytes = 0;

  void add(QImage image, const WaveTiles::Key& key);
  // The held image of the key, stamped as just used; none when not held.
  const QImage* use(const WaveTiles::Key& key);
};

}  // namespace Corvane
