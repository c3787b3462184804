#pragma once

#include "TileImages.hpp"
#include "WaveTiles.hpp"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class QQuickWindow;
class QSGNode;
class QSGTexture;

namespace Corvane {

// A strip of waveform tiles inside a clipping window: one of a block's two bars (the played part
// in the track colour, the quiet part in the quiet colour). The block moves and clips the window;
// the canvas says which tiles are wanted and hands over the tile store; the bars keep one tile per
// key, and report the tiles whose image is missing. On a change of level the old set stays on
// screen as the stale set until every tile of the new one has its image, then goes in one step,
// so the waveform never blinks empty.
//
// The layout is kept on the main thread; `sync` (called from the canvas's updatePaintNode, with
// the main thread blocked) turns it into retained scene-graph nodes, writing only what changed.
class TimelineBars {
 public:
  struct Range {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
  };
  struct Tile {
    QRectF frame;  // in points of the strip
    QImage image;  // none until the store has it
    bool hidden = false;
    bool changed = true;  // to be written to its node
  };
  using Tiles = std::unordered_map<WaveTiles::Key, Tile, WaveTiles::KeyHash>;

  TimelineBars() = default;
  TimelineBars(const TimelineBars&) = delete;
  TimelineBars& operator=(const TimelineBars&) = delete;
  ~TimelineBars();

  // The window (in the block's inner points) and where the strip sits inside it.
  void setWindow(QRectF frame, bool hidden);
  void setStripOrigin(QPointF origin);
  QRectF window() const { return window_; }
  bool windowHidden() const { return windowHidden_; }
  QPointF stripOrigin() const { return stripOrigin_; }

  // Shows the wanted tiles of the key's set (its index is ignored) and appends the keys whose
  // image the store lacks to `missing`.
  void layTiles(Range wanted, const WaveTiles::Key& key, std::int64_t sourceStart, double framesPerPoint,
                TileImages& images, std::vector<WaveTiles::Key>& missing);
  void clearTiles();

  const Tiles& tiles() const { return tiles_; }
  const Tiles& stale() const { return stale_; }

  // The frame of a tile of the key at the scale, in strip points.
  static QRectF frameOf(const WaveTiles::Key& key, std::int64_t sourceStart, double framesPerPoint);

  // Render thread, main thread blocked: the nodes of the bars under `parent`, made or updated.
  void sync(QQuickWindow* window, QSGNode* parent);
  // Node properties written by the last sync.
  int writes() const { return writes_; }
  // Once the scene graph has deleted the nodes: the next sync makes them again.
  void forgetNodes();

 private:
  struct Placed {
    double framesPerPoint = 0;
    std::int64_t origin = 0;
    bool operator==(const Placed&) const = default;
  };
  struct Shown;  // the nodes, render side

  void retire(const WaveTiles::Key& key);

  QRectF window_;
  bool windowHidden_ = true;
  QPointF stripOrigin_;
  bool windowChanged_ = true;
  Tiles tiles_;
  Tiles stale_;
  std::optional<Placed> placed_;
  std::vector<WaveTiles::Key> leaving_;
  std::int64_t sourceStart_ = 0;
  Shown* shown_ = nullptr;
  int writes_ = 0;
};

}  // namespace Corvane
