// Pointer, wheel, pinch, key and drop input on the timeline canvas: scrubbing in the ruler band,
// a range on empty lane space, moving, trimming and fading blocks with snapping and a live preview
// through the owner, scrolling and zooming, the transport keys and dropped audio files.
#include "TimelineCanvas.hpp"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <cmath>

namespace Corvane {

using VezuveVor::Gesture;
using VezuveVor::Hit;
using VezuveVor::Lanes;
using VezuveVor::Placement;

const VezuveVor::Lane* TimelineCanvas::laneAt(double y) const {
  for (const auto& lane : content_.lanes)
    if (lane.contains(y)) return &lane;
  return nullptr;
}

// Chooses what the drag will be, and that choice holds until release(). The ruler comes first,
// then a block under the pointer, and empty space starts a range.
void TimelineCanvas::press(QPointF p) {
  TimelineOwner* o = owner();
  if (!o) return;
  wake();
  Drag drag{Drag::Scrub{}, p, false, std::nullopt};
  if (p.y() < rulerBand) {
    follow_.playheadPlaced();
    o->timelineSeek(clampedFrameAt(p.x()));
  } else if (const auto hit = VezuveVor::HitTest::hit(p.x() - headerWidth, p.y(), placements_, content_.lanes, scale_);
             hit && hit->placement < placements_.size()) {
    const Placement placement = placements_[hit->placement];
    const auto* selected = content_.selection ? content_.selection->asItem() : nullptr;
    // An unselected block is only remembered and laid out again here; the owner hears of the
    // selection in release(), after the drag's commit or cancel.
    if (!selected || *selected != hit->item) {
      pressed_ = hit->item;
      layBlocks();
    }
    // Built once, from the placements as they are at the press. Previews replace placements_
    // during the drag, but the snapper made here stays the same.
    const VezuveVor::Snapper snapper(placements_, hit->item, std::int64_t(std::trunc(playheadFrame_)), content_.joins);
    drag.kind = Drag::Block{*hit, placement, snapper};
  } else {
    drag.kind = Drag::Range{clampedFrameAt(p.x())};
  }
  drag_ = std::move(drag);
}

// Works from the press point and the placement held at the press, not from the last preview, so
// repeated moves do not add up rounding or snapping.
void TimelineCanvas::move(QPointF p) {
  TimelineOwner* o = owner();
  if (!drag_ || !o) return;
  Drag& drag = *drag_;
  // Below the threshold on both axes the press still counts as a click. Once moved is set it stays
  // set, even if the pointer returns to where it began.
  if (!drag.moved && std::abs(p.x() - drag.start.x()) < dragThreshold &&
      std::abs(p.y() - drag.start.y()) < dragThreshold)
    return;
  drag.moved = true;
  if (auto* range = std::get_if<Drag::Range>(&drag.kind)) {
    const std::int64_t f = clampedFrameAt(p.x());
    // The anchor may end up as either edge: anchor 500 with the pointer at 200 gives 200 to 500.
    // The change is local until release() tells the owner.
    content_.selection =
        TimelineSelection::range({std::min(range->anchor, f), std::max(range->anchor, f)});
    layRange();
    ++changes_;
    update();
    return;
  }
  if (std::holds_alternative<Drag::Scrub>(drag.kind)) {
    o->timelineSeek(clampedFrameAt(p.x()));
    return;
  }
  const auto& block = std::get<Drag::Block>(drag.kind);
  const double fpp = scale_.framesPerPoint;
  // Points become frames by the zoom: 30 points at 100 frames per point are 3,000 frames. The
  // tolerance scales the same way, so snapping reaches equally far on screen at any zoom.
  const auto delta = std::int64_t(std::round((p.x() - drag.start.x()) * fpp));
  const auto tolerance = std::int64_t(std::round(fpp * snapPoints));
  const Placement& placement = block.placement;
  const Placement::Item& item = block.hit.item;
  std::optional<Gesture> gesture;
  switch (block.hit.zone) {
    case Hit::Zone::body: {
      const std::int64_t by = block.snapper.move(placement.start, placement.end(), delta, tolerance);
      std::optional<VezuveVor::EntityID> to;
      // The target track is set only over another track's lane. Over its own lane, or over none,
      // the block keeps its track.
      if (const auto* lane = laneAt(p.y()); lane && lane->track != placement.track) to = lane->track;
      gesture = Gesture::move(item, by, to);
      break;
    }
    case Hit::Zone::start: {
      // The edge is snapped as a position, but the gesture carries the change. With start 1,000,
      // delta 230 and a snap to 1,250, it is 250; with no snap in reach it stays 230.
      const std::int64_t s = placement.start + delta;
      const std::int64_t snapped = block.snapper.snap(s, tolerance).value_or(s);
      gesture = Gesture::trimStart(item, snapped - placement.start);
      break;
    }
    case Hit::Zone::end: {
      const std::int64_t e = placement.end() + delta;
      const std::int64_t snapped = block.snapper.snap(e, tolerance).value_or(e);
      gesture = Gesture::trimEnd(item, snapped - placement.end());
      break;
    }
    case Hit::Zone::fadeIn:
      if (item.kind != Placement::Item::Kind::clip) return;
      gesture = Gesture::fadeIn(item.id, std::max<std::int64_t>(0, placement.fadeIn + delta));
      break;
    // Dragging right shortens a fade-out, hence the minus: 400 with delta 150 gives 250. With
    // delta 500 it stops at 0. Items other than clips have no fades to drag.
    case Hit::Zone::fadeOut:
      if (item.kind != Placement::Item::Kind::clip) return;
      gesture = Gesture::fadeOut(item.id, std::max<std::int64_t>(0, placement.fadeOut - delta));
      break;
  }
  // A gesture is kept only when the owner could preview it, so release() commits the last one that
  // was shown. A refused preview leaves the canvas as it was.
  if (auto preview = o->timelinePreview(*gesture)) {
    if (!drag_) return;  // the owner ended the drag while previewing
    drag_->gesture = *gesture;
    placements_ = std::move(*preview);
    layBlocks();
    layTiles();
    movePlayhead();
  }
}

void TimelineCanvas::release() {
  TimelineOwner* o = owner();
  if (!drag_ || !o) return;
  // The drag is taken out before the owner is called, so anything the owner triggers in return
  // sees no drag in progress.
  Drag drag = std::move(*drag_);
  drag_.reset();
  wake();
  if (std::holds_alternative<Drag::Block>(drag.kind)) {
    if (drag.gesture)
      o->timelineCommit(*drag.gesture);
    else
      o->timelineCancel();
    // Ends the preview by going back to the placements in content_. If they already match what is
    // shown, no new layout is needed.
    if (placements_ != content_.placements) {
      placements_ = content_.placements;
      layBlocks();
      layTiles();
      movePlayhead();
    }
    if (pressed_) {
      const Placement::Item item = *pressed_;
      pressed_.reset();
      o->timelineSelect(TimelineSelection::item(item));
    }
  } else if (const auto* range = std::get_if<Drag::Range>(&drag.kind)) {
    const auto* selected = content_.selection ? content_.selection->asRange() : nullptr;
    // A range needs movement and at least one frame. Anything less is a click on empty space,
    // which clears the selection and seeks to the anchor. A scrub has nothing left to do, as each
    // step already sought.
    if (drag.moved && selected && selected->end - selected->start >= 1) {
      o->timelineSelect(TimelineSelection::range(*selected));
    } else {
      o->timelineSelect(std::nullopt);
      o->timelineSeek(range->anchor);
    }
  }
}

// Returns whether the input was used; on false, wheelEvent() ignores the event so that an
// enclosing item can take it.
bool TimelineCanvas::wheel(QPointF position, QPoint pixelDelta, QPoint angleDelta, Qt::KeyboardModifiers modifiers) {
  double dx;
  double dy;
  if (!pixelDelta.isNull()) {
    dx = pixelDelta.x();
    dy = pixelDelta.y();
  } else {
    // A usual wheel notch is 120 units, which makes 16 points here.
    dx = angleDelta.x() / 120.0 * 16;
    dy = angleDelta.y() / 120.0 * 16;
  }
  if (modifiers & Qt::ControlModifier) {
    follow_.personMoved();
    // The power makes steps multiply: dy 16 zooms by about 1.17 and dy -16 by about 0.85, which
    // cancel out.
    zoom(std::pow(1.01, dy), position.x() - headerWidth);
    return true;
  }
  if (std::abs(dy) < std::abs(dx)) {
    follow_.personMoved();
    scroll(-dx);
    return true;
  }
  // Upright movement scrolls time only when the lanes fit the visible height, give or take a
  // point. Taller lanes, or Alt held, leave it to the surroundings.
  if (visibleHeight() + 1 < lanesHeight() || (modifiers & Qt::AltModifier)) return false;
  follow_.personMoved();
  scroll(-dy);
  return true;
}

void TimelineCanvas::pinch(QPointF position, double magnification) {
  follow_.personMoved();
  zoom(magnification + 1, position.x() - headerWidth);
}

// True means the key is taken, even when nothing happens: a held Space must not toggle playback
// again and again, nor travel on to another item.
bool TimelineCanvas::key(int key, bool autoRepeat) {
  if (key != Qt::Key_Space && key != Qt::Key_Backspace && key != Qt::Key_Delete) return false;
  TimelineOwner* o = owner();
  if (!o || autoRepeat) return true;
  if (key == Qt::Key_Space)
    o->timelineTogglePlay();
  else
    o->timelineRemove();
  return true;
}

// The empty check is needed because all_of is true for an empty list.
bool TimelineCanvas::accepts(const QList<QUrl>& urls) {
  return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

bool TimelineCanvas::drop(const QList<QUrl>& urls, QPointF point) {
  TimelineOwner* o = owner();
  if (!o || !accepts(urls)) return false;
  std::vector<std::filesystem::path> files;
  for (const QUrl& url : urls) files.emplace_back(url.toLocalFile().toStdString());
  std::optional<VezuveVor::EntityID> track;
  if (const auto* lane = laneAt(point.y())) track = lane->track;
  return o->timelineDrop(files, clampedFrameAt(point.x()), track);
}

void TimelineCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  forceActiveFocus(Qt::MouseFocusReason);
  setKeepMouseGrab(true);  // an enclosing Flickable does not take the drag over
  pressedAt_ = {event->scenePosition(), event->position()};
  press(event->position());
  event->accept();
}

// Counts as another press, so a drag can also start on the second click.
void TimelineCanvas::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// If the canvas slides 50 points left under a still pointer pressed at 100, the event says 150.
// The press's scene point now also maps to 150, so 50 is taken off and the drag sees 100.
void TimelineCanvas::mouseMoveEvent(QMouseEvent* event) {
  QPointF point = event->position();
  // The press's point stays put when the canvas moved in its window during the drag.
  if (pressedAt_) point -= mapFromScene(pressedAt_->first) - pressedAt_->second;
  move(point);
  event->accept();
}

void TimelineCanvas::mouseReleaseEvent(QMouseEvent* event) {
  setKeepMouseGrab(false);
  release();
  pressedAt_.reset();
  event->accept();
}

// Losing the grab ends the drag like a release, which commits a previewed gesture. After an
// ordinary release drag_ is empty, so nothing is committed twice.
void TimelineCanvas::mouseUngrabEvent() {
  if (!drag_) return;
  release();
  pressedAt_.reset();
}

void TimelineCanvas::wheelEvent(QWheelEvent* event) {
  if (wheel(event->position(), event->pixelDelta(), event->angleDelta(), event->modifiers()))
    event->accept();
  else
    event->ignore();
}

// Whether a press is a repeat is decided by repeats_, which is also told of releases in
// keyReleaseEvent(). Keys not taken go on to the base class.
void TimelineCanvas::keyPressEvent(QKeyEvent* event) {
  if (key(event->key(), repeats_.pressRepeats(event->key(), event->isAutoRepeat(), event->timestamp())))
    event->accept();
  else
    QQuickItem::keyPressEvent(event);
}

void TimelineCanvas::keyReleaseEvent(QKeyEvent* event) {
  repeats_.released(event->key(), event->isAutoRepeat(), event->timestamp());
  QQuickItem::keyReleaseEvent(event);
}

void TimelineCanvas::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData() && accepts(event->mimeData()->urls())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TimelineCanvas::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData() && accepts(event->mimeData()->urls())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

// The drop is accepted only if the owner took the files, so the drag's source is not told of a
// copy that did not happen.
void TimelineCanvas::dropEvent(QDropEvent* event) {
  const bool taken = event->mimeData() && drop(event->mimeData()->urls(), event->position());
  if (taken) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

// Only the zoom gesture is handled here; other native gestures go to the base class with the rest.
bool TimelineCanvas::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      pinch(gesture->position(), gesture->value());
      event->accept();
      return true;
    }
  }
  return QQuickItem::event(event);
}

}  // namespace Corvane
