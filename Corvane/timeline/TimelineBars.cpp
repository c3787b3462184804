/*
 * Places waveform tiles along a strip and mirrors them into clipped texture nodes. layTiles
 * decides on the main thread which tiles are held, fills them from the image store and marks what
 * changed; sync later writes the marked tiles and clears the marks. Two sets can be held at once:
 * the current one and a stale one that covers for it until its images are in.
 */
#include "TimelineBars.hpp"

#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGSimpleTextureNode>
#include <QSGTransformNode>
#include <cmath>

namespace Corvane {

// The nodes of the bars: a clipping window, the strip moved inside it, one texture per tile.
// Made on the render thread, owned by the node tree they hang in.
struct TimelineBars::Shown {
  QSGClipNode* clip = nullptr;
  QSGTransformNode* strip = nullptr;
  std::unordered_map<WaveTiles::Key, QSGSimpleTextureNode*, WaveTiles::KeyHash> nodes;
};

// Frees only the record of node pointers; the nodes themselves belong to the scene graph's tree.
TimelineBars::~TimelineBars() { delete shown_; }

QRectF TimelineBars::frameOf(const WaveTiles::Key& key, std::int64_t sourceStart, double framesPerPoint) {
  const auto g = WaveTiles::Geometry::of(key.level, std::max(key.height, 1));
  if (!g || !(framesPerPoint > 0)) return {};
  // A looped key counts its tiles from frame 0, any other from the source start. With tiles of
  // 1000 frames, index 2, a source start of 500 and 10 frames a point, x is (2000 - 500) / 10 =
  // 150 and the width is 100.
  const std::int64_t origin = key.loop ? 0 : sourceStart;
  const double x = (double(key.index) * double(g->tile) - double(origin)) / framesPerPoint;
  return {x, 0, double(g->tile) / framesPerPoint, double(key.height)};
}

void TimelineBars::setWindow(QRectF frame, bool hidden) {
  if (window_ == frame && windowHidden_ == hidden) return;
  window_ = frame;
  windowHidden_ = hidden;
  windowChanged_ = true;
}

void TimelineBars::setStripOrigin(QPointF origin) {
  if (stripOrigin_ == origin) return;
  stripOrigin_ = origin;
  windowChanged_ = true;
}

void TimelineBars::retire(const WaveTiles::Key& key) {
  // The held tiles all belong to one set, so comparing the first is enough.
  if (tiles_.empty() || tiles_.begin()->first.sameSet(key)) return;
  const bool unfinished =
      std::any_of(tiles_.begin(), tiles_.end(), [](const auto& tile) { return tile.second.image.isNull(); });
  if (!stale_.empty() && unfinished) {
    // The current set never finished: the last complete one stays on screen.
    tiles_.clear();
    return;
  }
  // Without an older stale set, even an unfinished set becomes stale, since its partial picture is
  // better than none.
  stale_ = std::move(tiles_);
  tiles_.clear();
}

void TimelineBars::layTiles(Range wanted, const WaveTiles::Key& key, std::int64_t sourceStart, double framesPerPoint,
                            TileImages& images, std::vector<WaveTiles::Key>& missing) {
  retire(key);
  sourceStart_ = sourceStart;
  const Placed now{framesPerPoint, key.loop ? 0 : sourceStart};
  const bool moved = placed_ != now;
  placed_ = now;
  // Stale tiles keep their own level but are placed at the new scale, so the old picture stretches
  // and stays in line with the new one.
  if (moved)
    for (auto& [staleKey, tile] : stale_) {
      tile.frame = frameOf(staleKey, sourceStart, framesPerPoint);
      tile.changed = true;
    }

  // Keys are gathered first because erasing inside the loop would invalidate its iterator. The
  // wanted range excludes its upper end.
  leaving_.clear();
  for (const auto& [held, tile] : tiles_)
    if (held.index < wanted.lower || held.index >= wanted.upper) leaving_.push_back(held);
  for (const WaveTiles::Key& gone : leaving_) tiles_.erase(gone);

  bool complete = true;
  WaveTiles::Key wantedKey = key;
  for (std::int64_t index = wanted.lower; index < wanted.upper; ++index) {
    wantedKey.index = index;
    auto found = tiles_.find(wantedKey);
    if (found == tiles_.end()) {
      // While a stale set is on screen, a new tile starts hidden.
      found = tiles_.emplace(wantedKey, Tile{frameOf(wantedKey, sourceStart, framesPerPoint), {}, !stale_.empty(), true})
                  .first;
    } else if (moved) {
      found->second.frame = frameOf(wantedKey, sourceStart, framesPerPoint);
      found->second.changed = true;
    }
    Tile& tile = found->second;
    // A tile that has its image no longer asks the store, so an eviction there does not blank it.
    if (!tile.image.isNull()) continue;
    if (const QImage* image = images.use(wantedKey)) {
      tile.image = *image;
      tile.changed = true;
    } else if (!images.failed.contains(wantedKey)) {
      // A failed key is neither asked for nor counted as incomplete; otherwise one bad tile would
      // keep the stale set on screen.
      missing.push_back(wantedKey);
      complete = false;
    }
  }
  if (!complete) return;
  stale_.clear();
  for (auto& [held, tile] : tiles_)
    if (tile.hidden) {
      tile.hidden = false;
      tile.changed = true;
    }
}

void TimelineBars::clearTiles() {
  tiles_.clear();
  stale_.clear();
  placed_.reset();
}

void TimelineBars::sync(QQuickWindow* window, QSGNode* parent) {
  writes_ = 0;
  if (!shown_) shown_ = new Shown;
  Shown& shown = *shown_;
  if (!shown.clip) {
    shown.clip = new QSGClipNode;
    shown.clip->setIsRectangular(true);
    shown.strip = new QSGTransformNode;
    shown.clip->appendChildNode(shown.strip);
    parent->appendChildNode(shown.clip);
    windowChanged_ = true;
  }
  if (windowChanged_) {
    // An empty clip rectangle is what hides the bars; the tile nodes stay as they are.
    shown.clip->setClipRect(windowHidden_ ? QRectF() : window_);
    QTransform move;
    // A clip node does not move its children, so the window's position has to be part of the
    // strip's matrix. A window at x 40 with a strip origin of -40 puts the strip at 0.
    move.translate(window_.x() + stripOrigin_.x(), window_.y() + stripOrigin_.y());
    shown.strip->setMatrix(QMatrix4x4(move));
    windowChanged_ = false;
    writes_ += 2;
  }
  // Nodes of tiles no longer held go; the others are written when their tile changed.
  for (auto it = shown.nodes.begin(); it != shown.nodes.end();) {
    if (tiles_.contains(it->first) || stale_.contains(it->first)) {
      ++it;
      continue;
    }
    shown.strip->removeChildNode(it->second);
    delete it->second;
    it = shown.nodes.erase(it);
    ++writes_;
  }
  const auto write = [&](const WaveTiles::Key& key, Tile& tile) {
    if (!tile.changed) return;
    tile.changed = false;
    auto found = shown.nodes.find(key);
    // Nothing to draw yet; layTiles marks the tile changed again when its image arrives.
    if (tile.image.isNull()) return;
    if (found == shown.nodes.end()) {
      auto* node = new QSGSimpleTextureNode;
      node->setOwnsTexture(true);
      node->setFiltering(QSGTexture::Linear);
      node->setTexture(window->createTextureFromImage(tile.image));
      shown.strip->appendChildNode(node);
      found = shown.nodes.emplace(key, node).first;
      ++writes_;
    }
    // A hidden tile already has its texture and only gets a rectangle without size, so revealing
    // it later costs one rectangle write.
    found->second->setRect(tile.hidden ? QRectF(tile.frame.topLeft(), QSizeF()) : tile.frame);
    ++writes_;
  };
  // Stale tiles first, so the current set draws above them.
  for (auto& [key, tile] : stale_) write(key, tile);
  for (auto& [key, tile] : tiles_) write(key, tile);
}

void TimelineBars::forgetNodes() {
  delete shown_;
  shown_ = nullptr;
  windowChanged_ = true;
  // The new nodes start blank, so every held tile has to be written again.
  for (auto& [key, tile] : tiles_) tile.changed = true;
  for (auto& [key, tile] : stale_) tile.changed = true;
}

}  // namespace Corvane
