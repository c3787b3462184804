/*
 * Lays out one block of the timeline and draws it through retained scene-graph nodes. lay works
 * out the frame, colours, marks, label and handles on the main thread and skips what has not
 * changed, while play splits the waveform between the played and the quiet bars. Changes are
 * counted in changes_, and sync rewrites the block's own nodes when that count differs from the
 * one it last wrote. The bars lie in an inner strip measured in units of the tile level, which a
 * horizontal scale turns into points.
 */
#include "TimelineBlock.hpp"

#include "TextStyle.hpp"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvane {

using VezuveVor::Placement;
using VezuveVor::Track;

namespace {

// True when the two differ at most in the placement's start and the lane's y, meaning the block
// was only moved and its inside can stay.
bool sameInside(const TimelineBlock::Laid& a, const TimelineBlock::Laid& b) {
  TimelineBlock::Laid moved = b;
  moved.placement.start = a.placement.start;
  moved.lane.y = a.lane.y;
  return moved == a;
}

// Frames to points; a placement's frames are checked by the episode's rules, far inside a double.
double points(std::int64_t frames, double framesPerPoint) { return double(frames) / framesPerPoint; }

}  // namespace

// The largest power of two not above the scale, from 1 up to 2^40. At 300 frames a point it stops
// at 256, because 512 is too large; below 2 it gives 1.
std::int64_t TimelineBlock::levelOf(double framesPerPoint) {
  std::int64_t level = 1;
  while (double(level * 2) <= framesPerPoint && level < (std::int64_t{1} << 40)) level *= 2;
  return level;
}

double TimelineBlock::measure(const QString& name) {
  const QFontMetricsF metrics(TextStyle::textCaption().layerFont());
  // Rounded up with a point to spare, so a name shown at its full width has room when sync elides
  // it: 41.3 becomes 43.
  return std::ceil(metrics.horizontalAdvance(name)) + 1;
}

void TimelineBlock::lay(const Placement& placement, const VezuveVor::Lane& lane, double framesPerPoint, const Look& look,
                        Visible visible) {
  // Written as a negation so that NaN is turned away along with zero and negative scales.
  if (!(framesPerPoint > 0)) return;
  placement_ = placement;
  kind_ = look.kind;
  // The block sits 4 points inside its lane at top and bottom, and is at least 3 points wide so
  // that a very short one can still be seen.
  frame_ = QRectF(points(placement.start, framesPerPoint), lane.y + 4,
                  std::max(points(placement.length, framesPerPoint), 3.0), lane.height - 8);
  if (visible.lower > frame_.right()) {
    set(hidden_, true);
    // Out of view the tiles are dropped but laid_ keeps the last visible layout, so an unchanged
    // block coming back skips the layout work below.
    clearBars();
    return;
  }
  set(hidden_, frame_.left() > visible.upper);
  if (hidden_) {
    clearBars();
    return;
  }
  const Laid now{placement, lane, framesPerPoint, look};
  if (laid_ == now) return;
  const std::optional<Laid> before = std::exchange(laid_, now);
  ++changes_;  // the frame
  // After a plain move the marks, label and handles still fit, but the played part depends on the
  // start, so the split has to be worked out again.
  if (before && sameInside(*before, now)) {
    play(playhead_);
    return;
  }
  if (!before || before->look != look) recolour(look);
  // With 300 frames a point the level is 256 and the inner scale 256 / 300, about 0.85. Zooming
  // within one level changes only this scale, not the bars' windows.
  const std::int64_t level = levelOf(framesPerPoint);
  set(innerScale_, double(level) / framesPerPoint);
  layBars({placement, frame_.height(), look.kind, level});
  layMarks(placement, framesPerPoint);
  layLabel(look, points(placement.fadeIn, framesPerPoint) + 6, look.kind == Track::Kind::voice);
  set(outlineShown_, look.selected);
  // Handles are laid only while selected. Selecting changes the look, so laid_ differs and this
  // line is reached.
  if (look.selected) layHandles(placement, framesPerPoint);
}

void TimelineBlock::recolour(const Look& look) {
  QColor body = look.color;
  body.setAlphaF(look.kind == Track::Kind::voice ? 0.06f : 0.16f);
  set(body_, body);
  set(opacity_, look.dimmed ? 0.25 : 1.0);
  set(fadeColor_, look.color);
  QColor loop = look.color;
  loop.setAlphaF(0.7f);
  set(loopColor_, loop);
}

void TimelineBlock::layBars(const BarsLaid& laid) {
  if (barsLaid_ == laid) return;
  barsLaid_ = laid;
  const bool voice = laid.kind == Track::Kind::voice;
  set(waveHeight_, voice ? 44.0 : 14.0);
  set(waveTop_, voice ? (laid.height - 44) * 0.5 : 15.0);
  // No real width is negative, so play cannot return early and both windows take the new height
  // and top.
  playedWidth_ = -1;
  play(playhead_);
}

// Splits the bars at the playhead, in strip units of one level each. With start 1000, length 5120,
// level 256 and the playhead at 2280, total is 20 and done is 5: the played window covers 0 to 5
// and the quiet one 5 to 20.
void TimelineBlock::play(double playhead) {
  playhead_ = playhead;
  // The playhead is stored before this return, so layBars can apply it once the block has been
  // laid.
  if (!barsLaid_ || !placement_) return;
  const double level = double(barsLaid_->level);
  const double total = double(placement_->length) / level;
  // Before the start this gives 0 and after the end the full width. The upper bound is kept from
  // going negative because clamp needs ordered bounds.
  const double done = std::clamp((playhead - double(placement_->start)) / level, 0.0, std::max(total, 0.0));
  if (done == playedWidth_) return;
  playedWidth_ = done;
  ++changes_;
  played.setWindow(QRectF(0, waveTop_, done, waveHeight_), done == 0);
  played.setStripOrigin(QPointF(0, 0));
  const double rest = std::max(total - done, 0.0);
  quiet.setWindow(QRectF(done, waveTop_, rest, waveHeight_), rest == 0);
  // The quiet strip stays where it would be unclipped.
  quiet.setStripOrigin(QPointF(-done, 0));
}

void TimelineBlock::layMarks(const Placement& placement, double framesPerPoint) {
  const double height = frame_.height();
  QPainterPath fades;
  // One fade is enough to draw both lines.
  if (placement.fadeIn > 0 || placement.fadeOut >= 1) {
    for (const auto& line : {placement.fadeInLine(16), placement.fadeOutLine(16)}) {
      for (std::size_t i = 0; i < line.size(); ++i) {
        // The second value is turned upside down because y grows downwards: 1 lies at the top
        // edge, and 0.25 in a height of 40 lies at y 30.
        const QPointF point(points(line[i].first, framesPerPoint), (1 - line[i].second) * height);
        if (i == 0)
          fades.moveTo(point);
        else
          fades.lineTo(point);
      }
    }
  }
  set(fades_, fades);
  QPainterPath loops;
  // Seams closer than 6 points are left out altogether. A loop length of at least 1 also
  // guarantees that the loop below ends.
  if (placement.loopLength >= 1 && points(placement.loopLength, framesPerPoint) >= 6) {
    // The first seam comes where the loop already under way runs out. With loop length 400, phase
    // 100 and length 1000, the seams are at 300 and 700; 1100 is past the end.
    for (std::int64_t d = placement.loopLength - placement.loopPhase; d < placement.length; d += placement.loopLength) {
      loops.moveTo(points(d, framesPerPoint), height - 7);
      loops.lineTo(points(d, framesPerPoint), height);
    }
  }
  set(loops_, loops);
}

void TimelineBlock::layLabel(const Look& look, double lead, bool voice) {
  if (voice || look.name.isEmpty()) {
    set(labelShown_, false);
    return;
  }
  const double width = frame_.width();
  set(labelShown_, !(width < lead + 24));
  if (!labelShown_) return;
  // Measuring text is repeated only when the name changes, not on each zoom step.
  if (look.name != labelName_) {
    labelName_ = look.name;
    nameWidth_ = measure(labelName_);
    ++changes_;
  }
  set(labelColor_, std::optional(look.color));
  const double room = std::max(width - lead - 6, 0.0);
  // A name that does not fit gets a width in steps of 8 points, so small changes of room leave it
  // the same. With a name of 100, a width of 90 and a lead of 10, room is 74 and the label is 72
  // wide.
  const double shown = nameWidth_ <= room ? nameWidth_ : std::floor(room / 8) * 8;
  set(labelWidth_, shown);
  set(labelCenter_, QPointF(lead + labelWidth_ / 2, 8));
}

void TimelineBlock::layHandles(const Placement& placement, double framesPerPoint) {
  const double width = frame_.width();
  // Centres the 14-point trim handles vertically.
  const double h = (frame_.height() - 14) * 0.5;
  QPainterPath handles;
  if (placement.holdsStart) handles.addRoundedRect(QRectF(3, h, 3, 14), 1.5, 1.5);
  if (placement.holdsEnd) handles.addRoundedRect(QRectF(width - 6, h, 3, 14), 1.5, 1.5);
  if (kind_ != Track::Kind::voice) {
    // The fade handles are 8-point circles centred on the top edge. The fade-in one is kept from
    // passing the left edge: a fade of 50 points centres it at 50, no fade at 4.
    handles.addEllipse(QRectF(std::max(points(placement.fadeIn, framesPerPoint) - 4, 0.0), -4, 8, 8));
    handles.addEllipse(QRectF(std::min(width - points(placement.fadeOut, framesPerPoint), width) - 4, -4, 8, 8));
  }
  set(handles_, handles);
}

void TimelineBlock::clearBars() {
  played.clearTiles();
  quiet.clearTiles();
}

TimelineBars::Range TimelineBlock::wantedTiles(const Placement& placement, const QRectF& frame, Visible visible,
                                               std::int64_t level, double framesPerPoint) {
  const auto g = WaveTiles::Geometry::of(level, 1);
  if (!g || !(framesPerPoint > 0)) return {};
  // The same origin as in TimelineBars::frameOf; the two must agree, or the tiles asked for would
  // not be those under the visible part.
  const std::int64_t origin = placement.loopLength <= 0 ? placement.sourceStart : 0;
  // Points within the block, so the products stay within the placement's own frames.
  const double into = std::clamp(framesPerPoint * std::max(visible.lower - frame.left(), 0.0), 0.0,
                                 double(placement.length));
  const double upto = std::clamp(framesPerPoint * std::min(visible.upper - frame.left(), frame.width()), 0.0,
                                 double(placement.length));
  const std::int64_t low = origin + std::int64_t(into);
  const std::int64_t high = origin + std::min(placement.length, std::int64_t(std::ceil(upto)));
  const std::int64_t span = g->tile;
  // The lower index rounds down and the upper one up, with the upper excluded. With tiles of 1000
  // frames, a source start of 500, 10 frames a point and points 100 to 250 of a long enough block
  // visible, frames 1500 to 3000 give the range 1 to 3, so tiles 1 and 2.
  return {std::max<std::int64_t>(low / span, 0), std::max<std::int64_t>((high + span - 1) / span, 0)};
}

}  // namespace Corvane

// The block's nodes, render side: moved and faded as a whole, the body, the inner strip scaled
// to the zoom with the two bars, the marks, the label, the outline and the handles.
#include "SceneShapes.hpp"

#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGOpacityNode>
#include <QSGSimpleTextureNode>
#include <QSGTransformNode>
#include <QPainter>

namespace Corvane {

using SceneShapes::reshape;
using SceneShapes::shapeNode;

// Plain pointers into the scene graph's tree, which owns the nodes; letting go of this struct
// deletes none of them. shift is the one last used, so a change can be noticed.
struct TimelineBlock::Shown {
  double shift = 0;
  QSGTransformNode* place = nullptr;
  QSGOpacityNode* fade = nullptr;
  QSGGeometryNode* body = nullptr;
  QSGTransformNode* inner = nullptr;
  QSGNode* quietBars = nullptr;
  QSGNode* playedBars = nullptr;
  QSGGeometryNode* fades = nullptr;
  QSGGeometryNode* loops = nullptr;
  QSGSimpleTextureNode* label = nullptr;
  QSGGeometryNode* outline = nullptr;
  QSGGeometryNode* handles = nullptr;
};

void TimelineBlock::sync(QQuickWindow* window, QSGNode* parent, double shift) {
  writes_ = 0;
  if (!shown_) {
    shown_ = std::make_shared<Shown>();
    Shown& s = *shown_;
    s.place = new QSGTransformNode;
    s.fade = new QSGOpacityNode;
    s.body = shapeNode();
    s.inner = new QSGTransformNode;
    s.quietBars = new QSGNode;
    s.playedBars = new QSGNode;
    s.fades = shapeNode();
    s.loops = shapeNode();
    s.outline = shapeNode();
    s.handles = shapeNode();
    parent->appendChildNode(s.place);
    s.place->appendChildNode(s.fade);
    // Children draw in the order they are added: the body lowest, then the bars, the marks, the
    // outline and the handles.
    s.fade->appendChildNode(s.body);
    s.fade->appendChildNode(s.inner);
    s.inner->appendChildNode(s.quietBars);
    s.inner->appendChildNode(s.playedBars);
    for (QSGNode* node : std::initializer_list<QSGNode*>{s.fades, s.loops, s.outline, s.handles})
      s.fade->appendChildNode(node);
  }
  Shown& s = *shown_;
  // When only the shift changed, moving the top node is enough and no shape is built again.
  if (synced_ == changes_ && s.shift != shift) {
    QTransform place;
    place.translate(frame_.x() - shift, frame_.y());
    s.place->setMatrix(QMatrix4x4(place));
    ++writes_;
  }
  s.shift = shift;
  if (synced_ != changes_) {
    synced_ = changes_;
    QTransform place;
    place.translate(frame_.x() - shift, frame_.y());
    s.place->setMatrix(QMatrix4x4(place));
    // Opacity 0 hides the whole block while its nodes stay for its return.
    s.fade->setOpacity(hidden_ ? 0 : opacity_);
    const QRectF bounds(0, 0, frame_.width(), frame_.height());
    QPainterPath body;
    body.addRoundedRect(bounds, 8, 8);
    reshape(s.body, body, true, 1, body_);
    QTransform scale;
    // Scales x only, so zooming stretches the bars sideways and leaves their height alone.
    scale.scale(innerScale_, 1);
    s.inner->setMatrix(QMatrix4x4(scale));
    reshape(s.fades, fades_, false, 1, fadeColor_);
    reshape(s.loops, loops_, false, 1, loopColor_);
    QPainterPath outline;
    if (outlineShown_) outline.addRoundedRect(bounds, 8, 8);
    reshape(s.outline, outline, false, 1.5f, fadeColor_);
    // handles_ may still hold the path of an earlier selection, so an unselected block is given an
    // empty one.
    reshape(s.handles, outlineShown_ ? handles_ : QPainterPath(), true, 1,
            laid_ ? laid_->look.cream : QColor(Qt::white));
    if (labelShown_ && labelWidth_ >= 1) {
      // Two pixels a point, so the 14-point line needs 28 rows.
      QImage text(int(std::ceil(labelWidth_ * 2)), 28, QImage::Format_ARGB32_Premultiplied);
      text.fill(Qt::transparent);
      QPainter painter(&text);
      painter.scale(2, 2);
      const QFont font = TextStyle::textCaption().layerFont();
      painter.setFont(font);
      painter.setPen(labelColor_.value_or(Qt::white));
      const QString cut = QFontMetricsF(font).elidedText(labelName_, Qt::ElideRight, labelWidth_);
      painter.drawText(QRectF(0, 0, labelWidth_, 14), Qt::AlignLeft | Qt::AlignVCenter, cut);
      painter.end();
      if (!s.label) {
        // Made with its first text: a texture node never draws without a texture.
        s.label = new QSGSimpleTextureNode;
        s.label->setOwnsTexture(true);
        // Placed after the loop marks, the label draws above them but below the outline and
        // handles.
        s.fade->insertChildNodeAfter(s.label, s.loops);
      }
      // The node owns its texture, so the previous one is deleted here.
      s.label->setTexture(window->createTextureFromImage(text));
      s.label->setRect(QRectF(labelCenter_.x() - labelWidth_ / 2, labelCenter_.y() - 7, labelWidth_, 14));
    } else if (s.label) {
      // The node keeps its last texture and is hidden by an empty rectangle until a label is shown
      // again.
      s.label->setRect(QRectF());
    }
    writes_ += 9;
  }
  // The bars are synced on every call because they track their own changes: a tile image can
  // arrive without changes_ moving.
  quiet.sync(window, s.quietBars);
  played.sync(window, s.playedBars);
  writes_ += quiet.writes() + played.writes();
}

// Null until the first sync and again after the nodes are dropped or forgotten.
QSGNode* TimelineBlock::node() const { return shown_ ? shown_->place : nullptr; }

// For nodes that are still alive: deleting the top node takes its children along, bars included.
// If the scene graph has already deleted them, only forgetNodes may be called, as the pointers
// here would dangle.
void TimelineBlock::dropNodes() {
  if (shown_ && shown_->place) {
    if (QSGNode* parent = shown_->place->parent()) parent->removeChildNode(shown_->place);
    delete shown_->place;
  }
  forgetNodes();
}

void TimelineBlock::forgetNodes() {
  shown_.reset();
  // Sets the written count apart from changes_, so the next sync fills the new nodes completely.
  synced_ = -1;
  played.forgetNodes();
  quiet.forgetNodes();
}

}  // namespace Corvane
