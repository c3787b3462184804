/*
 * Draws the mark of a new take on the timeline in two steps. lay and setColor only store the
 * geometry and colour and raise changes_ when something differs; sync then compares that count and
 * the shift with what it last drew, and updates the scene graph nodes as little as it can. The
 * nodes are made on the first sync and again after forgetNodes.
 */
#include "NewTakeMark.hpp"

#include "SceneShapes.hpp"
#include "TextStyle.hpp"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGSimpleTextureNode>
#include <QSGTransformNode>
#include <algorithm>
#include <cmath>

namespace Corvane {

struct NewTakeMark::Shown {
  QSGTransformNode* place = nullptr;
  QSGGeometryNode* fill = nullptr;
  QSGGeometryNode* border = nullptr;
  QSGSimpleTextureNode* text = nullptr;
  int synced = -1;
  double shift = 0;
};

// Shown has no destructor of its own, so this frees the pointers' holder and leaves the nodes to
// the tree they were appended to.
NewTakeMark::~NewTakeMark() { delete shown_; }

void NewTakeMark::lay(const std::optional<TimelineContent::NewTake>& take, const VezuveVor::Lane* lane,
                      double framesPerPoint) {
  const auto apply = [this](bool hidden, QRectF frame, QRectF label) {
    if (hidden_ == hidden && frame_ == frame && label_ == label) return;
    hidden_ = hidden;
    frame_ = frame;
    label_ = label;
    ++changes_;
  };
  // Hiding keeps the last frame and label, so hiding again counts as no change. The negated test
  // also catches a NaN scale.
  if (!take || !lane || !(framesPerPoint > 0)) {
    apply(true, frame_, label_);
    return;
  }
  // At 100 frames per point, a take of 4800 frames is 48 points wide with a 36 point label; one of
  // 100 frames is widened from 1 to 3, and its label gets width 0.
  const double width = std::max(double(take->length) / framesPerPoint, 3.0);
  apply(false, QRectF(double(take->start) / framesPerPoint, lane->y, width, lane->height),
        QRectF(6, 4, std::max(0.0, width - 12), 14));
}

void NewTakeMark::setColor(QColor record) {
  if (record_ == record) return;
  record_ = record;
  ++changes_;
}

void NewTakeMark::sync(QQuickWindow* window, QSGNode* parent, double shift) {
  if (!shown_) {
    shown_ = new Shown;
    shown_->place = new QSGTransformNode;
    shown_->fill = SceneShapes::shapeNode();
    shown_->border = SceneShapes::shapeNode();
    shown_->place->appendChildNode(shown_->fill);
    shown_->place->appendChildNode(shown_->border);
    parent->appendChildNode(shown_->place);
  }
  Shown& s = *shown_;
  if (s.synced == changes_ && s.shift == shift) return;
  // Only the shift differs, as in scrolling: the new matrix is enough, and the shapes and text
  // image are kept.
  const bool moved = s.synced == changes_;
  s.synced = changes_;
  s.shift = shift;
  QTransform place;
  place.translate(frame_.x() - shift, frame_.y());
  s.place->setMatrix(QMatrix4x4(place));
  if (moved) return;
  // Starts at 0,0 because the place node carries the position; when hidden, the empty path clears
  // both shapes.
  QPainterPath box;
  if (!hidden_) box.addRoundedRect(QRectF(0, 0, frame_.width(), frame_.height()), 8, 8);
  QColor soft = record_;
  soft.setAlphaF(0.16f);
  SceneShapes::reshape(s.fill, box, true, 1, soft);
  SceneShapes::reshape(s.border, box, false, 1, record_);
  if (hidden_ || label_.width() < 1) {
    if (s.text) s.text->setRect(QRectF());
    return;
  }
  const QImage text = SceneShapes::text(QCoreApplication::translate("Timeline", "New take"),
                                       TextStyle::textCaption().layerFont(), 11, record_, label_.width(), label_.height());
  if (!s.text) {
    s.text = new QSGSimpleTextureNode;
    // Owning the texture lets the node delete the old one whenever a new one is set.
    s.text->setOwnsTexture(true);
    s.place->appendChildNode(s.text);
  }
  s.text->setTexture(window->createTextureFromImage(text));
  s.text->setRect(label_);
}

// Deletes no nodes; the next sync builds new ones under its parent.
void NewTakeMark::forgetNodes() {
  delete shown_;
  shown_ = nullptr;
}

}  // namespace Corvane
