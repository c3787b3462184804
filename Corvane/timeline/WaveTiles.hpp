#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace AudioCore {
class Peaks;
}

namespace Corvane {

// The waveform's bitmap strips: a tile is a transparent image of rounded bars, each the loudest
// peak of a stretch of a source, read from the source's peaks file. Tiles are drawn at levels of
// frames per point (powers of two) and scaled by the canvas to the exact zoom.
struct WaveTiles {
  // A looping placement: source frames [start, start + length) repeat; the tile space's frame 0
  // shows source frame start + phase.
  struct Loop {
    std::int64_t start = 0;
    std::int64_t length = 0;
    std::int64_t phase = 0;
    bool operator==(const Loop&) const = default;
  };
  // Names one tile completely. Tile i covers tile-space frames [i × T, (i + 1) × T).
  struct Key {
    std::filesystem::path file;  // the peaks file
    std::int64_t level = 1;      // frames per point
    std::int64_t index = 0;
    int height = 0;  // points
    QRgb paint = 0;  // the bars' colour, unpremultiplied
    std::optional<Loop> loop;

    // Equal in everything but the index: tiles of one set.
    bool sameSet(const Key& other) const;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };

  // The bars and the tile of a level, in frames and points (two pixels a point).
  struct Geometry {
    std::int64_t bar = 0;   // frames a bar spans: whole 256-frame blocks, about 4.6 points
    std::int64_t tile = 0;  // frames a tile spans: about 512 points of whole bars
    int width = 0;          // pixels
    int height = 0;         // pixels
    double pitch = 0;       // points from one bar's left edge to the next
    double barWidth = 0;    // points
    double inset = 0;       // points before a bar in its slot

    // None for a level below 1, a height below 1 or a tile too wide for an image.
    static std::optional<Geometry> of(std::int64_t level, int height);
  };

  // The image of a key drawn from an open peaks file, or none: a plain tile that starts past the
  // end of the peaks, or a size no image can have. Any thread.
  static std::optional<QImage> render(const Key& key, const AudioCore::Peaks& peaks);
};

}  // namespace Corvane
