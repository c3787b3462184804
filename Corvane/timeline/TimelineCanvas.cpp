/*
 * Lays the timeline out as plain numbers on the main thread, then turns those numbers into scene
 * graph nodes at the sync. Changed content, a resize and a zoom end in relayout(); a scroll redoes
 * only what depends on the origin. Blocks and joins are laid in time-layer points (frame divided
 * by frames per point) and moved by one transform, while the range and the playhead are laid in
 * item points with the origin already applied. The counters changes_ and joinsVersion_ and the
 * flag orderChanged_ tell updatePaintNode which nodes are stale, so a step that alters laid
 * geometry has to raise the matching one.
 */
#include "TimelineCanvas.hpp"

#include "SceneShapes.hpp"
#include "Theme.hpp"
#include "TimelineController.hpp"

#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGGeometryNode>
#include <QSGTransformNode>
#include <algorithm>
#include <cmath>

namespace Corvane {

using VezuveVor::Lanes;
using VezuveVor::Placement;
using VezuveVor::TimelineScale;
using VezuveVor::Track;

std::size_t TimelineCanvas::BlockKeyHash::operator()(const BlockKey& key) const noexcept {
  // The kind takes the lowest bit and the piece is added above it, so the pieces of one item and a
  // take and a clip with the same id hash apart. With an id hash of 10 and piece 1 the result is
  // 623 for a clip and 622 otherwise.
  const std::size_t id = std::hash<std::string>{}(key.item.id.value);
  return (id * 31 + std::size_t(key.piece)) * 2 + (key.item.kind == Placement::Item::Kind::clip);
}

TimelineCanvas::~TimelineCanvas() = default;

void TimelineCanvas::setOwner(QObject* owner) {
  if (ownerObject_ == owner) return;
  QObject::disconnect(playingWatch_);
  ownerObject_ = owner;
  // An object that does not implement TimelineOwner counts as no owner. The raw owner_ is read
  // through owner(), which first checks the weak ownerObject_, so it is not used after the object
  // dies. With no owner the last content stays on show.
  owner_ = dynamic_cast<TimelineOwner*>(owner);
  if (!owner_) ownerObject_ = nullptr;
  watch();
  if (TimelineOwner* o = this->owner()) show(o->timelineContent());
  Q_EMIT ownerChanged();
}

TimelineController* TimelineCanvas::controller() const { return qobject_cast<TimelineController*>(controller_); }

void TimelineCanvas::setController(TimelineController* controller) {
  if (controller_ == controller) return;
  controller_ = controller;
  if (controller) {
    QPointer<TimelineController> weak(controller);
    onZoom = [weak](double framesPerPoint) {
      if (weak) weak->zoomed(framesPerPoint);
    };
    onCovered = [weak](const std::set<VezuveVor::EntityID>& tracks) {
      if (weak) weak->cover(tracks);
    };
    controller->setCanvas(this);
    controller->zoomed(scale_.framesPerPoint);
    // Emptying covered_ makes reportCovered() see any covered track as a change and report it to
    // the new controller. An empty result equals the emptied set and is not reported there, so the
    // next line but one hands it over directly.
    covered_.clear();
    reportCovered();
    if (covered_.empty()) controller->cover(covered_);
  } else {
    onZoom = nullptr;
    onCovered = nullptr;
  }
  Q_EMIT controllerChanged();
}

void TimelineCanvas::setEndRoom(double room) {
  if (!std::isfinite(room)) return;
  if (endRoom_ == room) return;
  endRoom_ = room;
  // The view is fitted again only while it still has exactly the scale and origin of the last fit.
  // After a zoom or scroll the user's view is kept and just laid again, which also renews the
  // covered-tracks report.
  if (!fittedScale_ || *fittedScale_ != scale_)
    relayout();
  else
    fit();
  Q_EMIT endRoomChanged();
}

void TimelineCanvas::setVisibleHeight(double height) {
  if (visibleHeight_ == height) return;
  visibleHeight_ = height;
  Q_EMIT visibleHeightChanged();
}

QVariantList TimelineCanvas::laneList() const {
  QVariantList lanes;
  for (const auto& lane : content_.lanes) {
    const auto* look = content_.track(lane.track);
    lanes.append(QVariantMap{
        {QStringLiteral("track"), QString::fromStdString(lane.track.value)},
        {QStringLiteral("kind"), lane.kind == Track::Kind::voice   ? QStringLiteral("voice")
                                 : lane.kind == Track::Kind::music ? QStringLiteral("music")
                                                                   : QStringLiteral("sound")},
        {QStringLiteral("y"), lane.y},
        {QStringLiteral("height"), lane.height},
        {QStringLiteral("color"), look ? look->color : 0}});
  }
  return lanes;
}

double TimelineCanvas::lanesHeight() const { return Lanes::height(content_.lanes); }

const TimelineBlock* TimelineCanvas::block(const BlockKey& key) const {
  const auto found = blocks_.find(key);
  return found == blocks_.end() ? nullptr : found->second.get();
}

std::int64_t TimelineCanvas::frameAt(double x) const {
  const double frame = std::round(scale_.origin + (x - headerWidth) * scale_.framesPerPoint);
  // Casting a double outside the 64-bit range is undefined, so the result saturates just inside
  // the limits. The negated test also sends NaN to the minimum. In range, with origin 1000 and 100
  // frames per point, x = 106 is 10 points into the time area and gives frame 2000.
  if (!(frame > -9.2e18)) return std::numeric_limits<std::int64_t>::min();
  if (frame >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  return std::int64_t(frame);
}

std::pair<double, double> TimelineCanvas::originBounds(double fpp) const {
  const double lowest = -edgeMargin * fpp;
  const double free = std::max(timeWidth() - endRoom_, 1.0);
  // The lowest origin puts frame 0 at 24 points, the highest puts the end of the content 24 points
  // before the covered part. With a time width of 1000, an end room of 200, 100 frames per point
  // and a length of 200000, the highest is 200000 - 100 * 776 = 122400. Short content gives both
  // bounds the same value, and high never falls below low, as std::clamp requires.
  const double highest = std::max(lowest, double(content_.length) - fpp * (free - edgeMargin));
  return {lowest, highest};
}

// Stores the scale and announces it only when the zoom differs; a changed origin alone is silent.
// Nothing is laid here, so callers follow it with relayout().
void TimelineCanvas::setScale(TimelineScale scale) {
  const bool zoomed = scale.framesPerPoint != scale_.framesPerPoint;
  scale_ = scale;
  if (zoomed) {
    if (onZoom) onZoom(scale_.framesPerPoint);
    Q_EMIT scaleChanged();
  }
}

void TimelineCanvas::zoom(double factor, std::optional<double> aroundX) {
  if (!std::isfinite(factor) || !(factor > 0)) return;
  if (aroundX && !std::isfinite(*aroundX)) aroundX.reset();
  const double fpp = scale_.framesPerPoint;
  const double w = timeWidth();
  double anchor = w / 2;
  if (aroundX) {
    anchor = *aroundX;
  } else {
    // Truncated as in movePlayhead(), so the anchor lies on the drawn line.
    const double px = (std::trunc(playheadFrame_) - scale_.origin) / fpp;
    if (px >= 0 && px <= w) anchor = px;
  }
  const double next = std::clamp(fpp / factor, TimelineScale::zoomLow, TimelineScale::zoomHigh);
  const auto [low, high] = originBounds(next);
  // origin + anchor * fpp is the frame under the anchor, and subtracting anchor * next keeps it
  // there. From origin 0, 100 frames per point and anchor 50, that frame is 5000; going to 50
  // frames per point moves the origin to 2500. Near the ends the bounds win and the frame may
  // shift.
  const double origin = std::clamp(scale_.origin + anchor * fpp - anchor * next, low, high);
  setScale(TimelineScale(next, origin));
  relayout();
}

void TimelineCanvas::scroll(double dx) {
  if (!std::isfinite(dx)) return;
  const auto [low, high] = originBounds(scale_.framesPerPoint);
  const double origin = std::clamp(scale_.origin + dx * scale_.framesPerPoint, low, high);
  if (origin == scale_.origin) return;
  scale_ = TimelineScale(scale_.framesPerPoint, origin);
  // Joins and the new-take marker are not laid again, because their time-layer positions do not
  // depend on the origin; the raised counter makes the next sync move the layer instead. Blocks
  // are laid again since other parts of them come into view.
  ++changes_;
  layRange();
  layBlocks();
  layTiles();
  ruler_.lay(scale_, timeWidth());
  movePlayhead();
  update();
}

void TimelineCanvas::fit() {
  const TimelineScale fitting =
      TimelineScale::fitting(content_.length, std::max(timeWidth() - endRoom_, 1.0), edgeMargin);
  setScale(fitting);
  fittedScale_ = scale_;
  relayout();
}

void TimelineCanvas::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  // The first fit needs both a length and a width, so whichever of the size and the content
  // arrives last performs it, here or in show(). It happens once; later resizes keep the zoom and
  // origin.
  if (!fitted_ && content_.length > 0 && timeWidth() > 0) {
    setScale(TimelineScale::fitting(content_.length, std::max(timeWidth() - endRoom_, 1.0), edgeMargin));
    fittedScale_ = scale_;
    fitted_ = true;
  }
  relayout();
}

void TimelineCanvas::show(const TimelineContent& content) {
  if (content == content_) return;
  // This comparison and the one for the lanes need the old content, so both come before the
  // assignment.
  if (content_.refreshesTiles(content)) images_.failed.clear();
  const bool lanes = content.lanes != content_.lanes || content.tracks != content_.tracks;
  content_ = content;
  // During a drag placements_ is left alone, so content arriving meanwhile does not overwrite the
  // placements the drag works on. Blocks are laid from placements_, not from the content.
  if (!drag_) placements_ = content_.placements;
  if (!fitted_ && content_.length > 0 && timeWidth() > 0) {
    setScale(TimelineScale::fitting(content_.length, std::max(timeWidth() - endRoom_, 1.0), edgeMargin));
    fittedScale_ = scale_;
    fitted_ = true;
  }
  relayout();
  wake();
  ++revision_;
  if (lanes) Q_EMIT lanesChanged();
  Q_EMIT revisionChanged();
}

void TimelineCanvas::relayout() {
  ++changes_;
  layRange();
  // Blocks come before the tiles and the playhead, which both work on the blocks laid in this
  // pass.
  layBlocks();
  layJoins();
  const VezuveVor::Lane* lane = content_.newTake ? content_.lane(content_.newTake->track) : nullptr;
  newTake_.lay(content_.newTake, lane, scale_.framesPerPoint);
  layTiles();
  ruler_.lay(scale_, timeWidth());
  movePlayhead();
  update();
}

std::optional<TimelineBlock::Look> TimelineCanvas::look(const Placement& placement) const {
  const auto* track = content_.track(placement.track);
  if (!track) return std::nullopt;
  bool selected = false;
  // While an item is pressed it alone looks selected, whatever the content's selection says.
  if (pressed_) {
    selected = *pressed_ == placement.item;
  } else if (content_.selection) {
    const auto* item = content_.selection->asItem();
    selected = item && *item == placement.item;
  }
  const auto source = content_.sources.find(placement.source);
  const QString name =
      source == content_.sources.end() ? QString() : QString::fromStdString(source->second.name);
  return TimelineBlock::Look{colors_.track(track->color), colors_.quiet, colors_.cream, track->kind,
                             track->dimmed, selected, name};
}

void TimelineCanvas::layBlocks() {
  ++pass_;
  const double lo = scale_.origin / scale_.framesPerPoint;
  const TimelineBlock::Visible visible{lo - 2, lo + timeWidth() + 2};
  const std::size_t before = order_.size();
  std::vector<TimelineBlock*> order;
  order.reserve(placements_.size());
  int previous = 0;
  for (std::size_t i = 0; i < placements_.size(); ++i) {
    const Placement& placement = placements_[i];
    // Neighbouring placements of one item are numbered 0, 1, 2 and so on. If the item returns
    // after another one, its number may be taken in this pass, and the loop below moves on to the
    // first free one: A, A, B, A become A0, A1, B0, A2. Two placements therefore never share a
    // block, and unchanged runs find their old blocks again.
    const int base = i > 0 && placements_[i - 1].item == placement.item ? previous + 1 : 0;
    previous = base;
    BlockKey key{placement.item, base};
    for (auto found = blocks_.find(key); found != blocks_.end() && found->second->pass == pass_;
         found = blocks_.find(key))
      ++key.piece;
    auto& slot = blocks_[key];
    if (!slot) slot = std::make_unique<TimelineBlock>();
    TimelineBlock& block = *slot;
    block.pass = pass_;
    order.push_back(&block);
    const VezuveVor::Lane* lane = content_.lane(placement.track);
    const auto blockLook = look(placement);
    if (lane && blockLook) block.lay(placement, *lane, scale_.framesPerPoint, *blockLook, visible);
  }
  // Each placement has marked a block of its own, so the map is larger than the list exactly when
  // some block was not marked in this pass.
  if (placements_.size() < blocks_.size()) {
    for (auto it = blocks_.begin(); it != blocks_.end();) {
      if (it->second->pass == pass_) {
        ++it;
        continue;
      }
      it->second->played.clearTiles();
      it->second->quiet.clearTiles();
      // The block outlives its map entry because its nodes may only be taken out during a sync;
      // updatePaintNode drops them and then destroys it.
      leaving_.push_back(std::move(it->second));
      it = blocks_.erase(it);
    }
  }
  if (order != order_ || before != order.size()) {
    order_ = std::move(order);
    orderChanged_ = true;
  }
  reportCovered();
  update();
}

void TimelineCanvas::layJoins() {
  std::vector<QLineF> lines;
  for (const std::int64_t join : content_.joins) {
    const double x = double(join) / scale_.framesPerPoint;
    for (const auto& lane : content_.lanes) {
      if (lane.kind != Track::Kind::voice) continue;
      // Dashes of 2 points with gaps of 3.
      const double top = lane.y + 2;
      const double bottom = lane.y + lane.height - 2;
      // The last dash is cut at the bottom. A lane at y 30 with height 40 gets dashes from 32 to
      // 34, 37 to 39 and so on, ending with 67 to 68.
      for (double y = top; y < bottom; y += 5) lines.emplace_back(x, y, x, std::min(y + 2, bottom));
    }
  }
  if (lines != joinLines_) {
    joinLines_ = std::move(lines);
    ++joinsVersion_;
  }
}

void TimelineCanvas::layRange() {
  const auto* range = content_.selection ? content_.selection->asRange() : nullptr;
  if (!range) {
    rangeShown_ = false;
    return;
  }
  const double fpp = scale_.framesPerPoint;
  const double left = std::max(headerWidth + (double(range->start) - scale_.origin) / fpp, headerWidth);
  const double right = std::min(headerWidth + (double(range->end) - scale_.origin) / fpp, width() - rightMargin);
  rangeShown_ = true;
  // A range wholly out of view has its right edge before its left after the clamping; the width
  // then becomes 0 and the sync draws nothing.
  rangeRect_ = QRectF(left, rulerBand, std::max(right - left, 0.0), lanesHeight() - rulerBand);
}

void TimelineCanvas::movePlayhead() {
  const double px = (std::trunc(playheadFrame_) - scale_.origin) / scale_.framesPerPoint;
  playheadShown_ = px >= -1 && px <= timeWidth() + 1;
  const double h = lanesHeight();
  const QRectF line(headerWidth + px - 0.75, 20, 1.5, std::max(0.0, h - 20));
  if (line != playheadLine_) {
    playheadLine_ = line;
    playheadHead_ = QRectF(headerWidth + px - 4.5, 13, 9, 9);
  }
  // Blocks are played even when the line has not moved, since a layout before this call may have
  // added or resized some.
  for (TimelineBlock* block : order_) block->play(playheadFrame_);
  ++changes_;
  update();
}

void TimelineCanvas::reportCovered() {
  if (!onCovered) return;
  coveredNow_.clear();
  const double w = timeWidth();
  const double limit = w - endRoom_;
  for (const Placement& placement : placements_) {
    const auto* lane = content_.lane(placement.track);
    if (!lane || lane->kind == Track::Kind::voice || coveredNow_.contains(placement.track)) continue;
    const double sx = (double(placement.start) - scale_.origin) / scale_.framesPerPoint;
    const double ex = (double(placement.end()) - scale_.origin) / scale_.framesPerPoint;
    // A track counts as covered when a placement starts inside the time area and runs past its
    // free part, taken as at least 3 points wide. With a width of 1000 and an end room of 200, a
    // clip from 700 to 850 counts, one from 700 to 790 does not, and one from 798 to 799 does, as
    // it reaches 801.
    if (limit < std::max(sx + 3, ex) && sx < w) coveredNow_.insert(placement.track);
  }
  if (coveredNow_ == covered_) return;
  covered_ = coveredNow_;
  onCovered(covered_);
}

void TimelineCanvas::refreshColors() {
  colors_ = TimelineColors::resolved(Theme::shared()->appearance());
  ruler_.setColor(colors_.ruler);
  newTake_.setColor(colors_.record);
  // The join lines themselves are unchanged, so only a new version makes the sync write them in
  // the new colour.
  ++joinsVersion_;
  relayout();
}

// The scene graph: the ruler band, then the time area (joins, blocks, the new-take marker) moved
// by the scroll, then the range, the playhead and its head in item points.
struct TimelineCanvas::Shown {
  QSGNode* root = nullptr;
  QSGClipNode* rulerClip = nullptr;
  QSGTransformNode* rulerPlace = nullptr;
  QSGClipNode* timeClip = nullptr;
  QSGTransformNode* timePlace = nullptr;
  QSGGeometryNode* joins = nullptr;
  QSGNode* blocks = nullptr;
  QSGNode* marks = nullptr;
  QSGGeometryNode* rangeFill = nullptr;
  QSGGeometryNode* rangeBorder = nullptr;
  QSGGeometryNode* playhead = nullptr;
  QSGGeometryNode* head = nullptr;
  // Starts at -1, which the counter of changes, rising from 0, does not match, so the first sync
  // writes everything.
  int synced = -1;
  int joins_ = -1;
  double shift = 0;
};

QSGNode* TimelineCanvas::updatePaintNode(QSGNode* node, UpdatePaintNodeData*) {
  if (!node || !shown_) {
    delete node;
    // Deleting the root deletes its children too, so every pointer held into the old tree is
    // cleared before a new one is built.
    forgetNodes();
    shown_ = new Shown;
    Shown& s = *shown_;
    s.root = new QSGNode;
    s.rulerClip = new QSGClipNode;
    s.rulerClip->setIsRectangular(true);
    s.rulerPlace = new QSGTransformNode;
    s.rulerClip->appendChildNode(s.rulerPlace);
    s.timeClip = new QSGClipNode;
    s.timeClip->setIsRectangular(true);
    s.timePlace = new QSGTransformNode;
    s.timeClip->appendChildNode(s.timePlace);
    s.joins = SceneShapes::shapeNode();
    s.blocks = new QSGNode;
    s.marks = new QSGNode;
    s.timePlace->appendChildNode(s.joins);
    s.timePlace->appendChildNode(s.blocks);
    s.timePlace->appendChildNode(s.marks);
    s.rangeFill = SceneShapes::shapeNode();
    s.rangeBorder = SceneShapes::shapeNode();
    s.playhead = SceneShapes::shapeNode();
    s.head = SceneShapes::shapeNode();
    for (QSGNode* child : std::initializer_list<QSGNode*>{s.rulerClip, s.timeClip, s.rangeFill, s.rangeBorder,
                                                          s.playhead, s.head})
      s.root->appendChildNode(child);
    node = s.root;
    orderChanged_ = true;
  }
  Shown& s = *shown_;
  QQuickWindow* w = window();
  for (auto& block : leaving_) block->dropNodes();
  leaving_.clear();
  // Time-layer nodes are placed relative to a whole multiple of 4096 points near the view, so their
  // float coordinates stay small however far into the episode the view is.
  const double lo = scale_.origin / scale_.framesPerPoint;
  const double shift = std::floor(lo / 4096) * 4096;
  for (TimelineBlock* block : order_) block->sync(w, s.blocks, shift);
  if (orderChanged_) {
    // Later placements draw above earlier ones.
    orderChanged_ = false;
    while (QSGNode* child = s.blocks->firstChild()) s.blocks->removeChildNode(child);
    // Removing a child only unlinks it, so the same nodes are appended again in placement order. A
    // block without a node yet is skipped.
    for (TimelineBlock* block : order_)
      if (QSGNode* top = block->node()) s.blocks->appendChildNode(top);
  }
  newTake_.sync(w, s.marks, shift);
  ruler_.sync(w, s.rulerPlace);
  if (s.synced != changes_ || s.shift != shift) {
    s.synced = changes_;
    const double W = timeWidth();
    s.rulerClip->setClipRect(QRectF(headerWidth, 0, W, rulerBand));
    QTransform rulerMove;
    rulerMove.translate(headerWidth, 0);
    s.rulerPlace->setMatrix(QMatrix4x4(rulerMove));
    s.timeClip->setClipRect(QRectF(headerWidth, 0, W, height()));
    QTransform timeMove;
    // With the view at 10000 points the shift is 8192 and the layer moves by 96 - 1808 = -1712. A
    // block at 10100 has its node at 1908 and so lands at item x 196, 100 points into the time
    // area.
    timeMove.translate(headerWidth - (lo - shift), 0);
    s.timePlace->setMatrix(QMatrix4x4(timeMove));
    // The join points have the shift subtracted in them, so a new shift rebuilds the path. A
    // scroll within the same multiple of 4096 changes only the matrix above.
    if (s.joins_ != joinsVersion_ || s.shift != shift) {
      s.joins_ = joinsVersion_;
      QPainterPath joins;
      for (const QLineF& line : joinLines_) {
        joins.moveTo(line.p1() - QPointF(shift, 0));
        joins.lineTo(line.p2() - QPointF(shift, 0));
      }
      SceneShapes::reshape(s.joins, joins, false, 1, colors_.join);
    }
    QPainterPath range;
    if (rangeShown_ && rangeRect_.width() > 0) range.addRoundedRect(rangeRect_, 4, 4);
    // Hidden shapes are written too, with an empty path, or the last drawn one would stay on
    // screen.
    SceneShapes::reshape(s.rangeFill, range, true, 1, colors_.range);
    SceneShapes::reshape(s.rangeBorder, range, false, 1, colors_.accent);
    QPainterPath line;
    QPainterPath head;
    if (playheadShown_) {
      line.addRect(playheadLine_);
      head.addEllipse(playheadHead_);
    }
    SceneShapes::reshape(s.playhead, line, true, 1, colors_.cream);
    SceneShapes::reshape(s.head, head, true, 1, colors_.cream);
    // Stored last, because both tests above compare against the shift of the previous sync.
    s.shift = shift;
  }
  return node;
}

void TimelineCanvas::forgetNodes() {
  // Frees only the record of pointers, not the nodes, which must already be deleted. For the same
  // reason the leaving blocks are destroyed without dropping their nodes first.
  delete shown_;
  shown_ = nullptr;
  for (auto& [key, block] : blocks_) block->forgetNodes();
  leaving_.clear();
  ruler_.forgetNodes();
  newTake_.forgetNodes();
}

void TimelineCanvas::releaseResources() {
  // The scene graph deletes the nodes with the window's; the next sync makes them again.
}

}  // namespace Corvane

#include "moc_TimelineCanvas.cpp"
