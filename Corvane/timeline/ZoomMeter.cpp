/*
 * Shows a zoom level as two rounded bars in the scene graph and passes a double-click on to the
 * timeline. A new level or theme is only stored and followed by update(); the geometry is built
 * later, in updatePaintNode, from the values held at that moment.
 */
#include "ZoomMeter.hpp"

#include "ColorCatalogue.hpp"
#include "SceneShapes.hpp"
#include "Theme.hpp"
#include "TimelineController.hpp"

#include <QMouseEvent>
#include <QSGGeometryNode>
#include <algorithm>

namespace Corvane {

ZoomMeter::ZoomMeter(QQuickItem* parent) : QQuickItem(parent) {
  // Without this flag Qt Quick never calls updatePaintNode and the meter stays blank.
  setFlag(ItemHasContents);
  setAcceptedMouseButtons(Qt::LeftButton);
  setImplicitSize(106, 20);
  recolour();
  connect(Theme::shared(), &Theme::darkChanged, this, &ZoomMeter::recolour);
}

void ZoomMeter::recolour() {
  const Appearance appearance = Theme::shared()->appearance();
  const ColorCatalogue& catalogue = ColorCatalogue::shared();
  trackColor_ = catalogue.set(QStringLiteral("surfaceHigh"), appearance).value_or(Qt::gray);
  fillColor_ = catalogue.set(QStringLiteral("tertiaryLabelToken"), appearance).value_or(Qt::gray);
  update();
}

void ZoomMeter::setLevel(double level) {
  if (level_ == level) return;
  level_ = level;
  update();
  Q_EMIT levelChanged();
}

void ZoomMeter::setTimeline(TimelineController* timeline) {
  if (timeline_ == timeline) return;
  timeline_ = timeline;
  if (timeline_) timeline_->setMeter(this);
  Q_EMIT timelineChanged();
}

// Level 0.5 fills 45 points; level 0 still leaves a stub of 5.4.
QRectF ZoomMeter::fillRect() const { return {8, 8, std::max(level_, 0.06) * 90, 4}; }

void ZoomMeter::fit() {
  if (timeline_) timeline_->fit();
}

// QQuickItem ignores presses by default, and an item that ignores the press gets no double-click.
void ZoomMeter::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ZoomMeter::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  fit();
}

QSGNode* ZoomMeter::updatePaintNode(QSGNode* node, UpdatePaintNodeData*) {
  // The track is the first child and the fill the last; siblings paint in that order, so the fill
  // lies on top.
  if (!node) {
    node = new QSGNode;
    node->appendChildNode(SceneShapes::shapeNode());
    node->appendChildNode(SceneShapes::shapeNode());
  }
  QPainterPath track;
  track.addRoundedRect(trackRect(), 2, 2);
  QPainterPath fill;
  fill.addRoundedRect(fillRect(), 2, 2);
  SceneShapes::reshape(static_cast<QSGGeometryNode*>(node->firstChild()), track, true, 1, trackColor_);
  SceneShapes::reshape(static_cast<QSGGeometryNode*>(node->lastChild()), fill, true, 1, fillColor_);
  return node;
}

}  // namespace Corvane

#include "moc_ZoomMeter.cpp"
