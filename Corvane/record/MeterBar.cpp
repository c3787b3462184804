/*
 * Turns a sound level into a coloured bar in two separate steps. At each display frame, frame()
 * picks a level, feeds it to the follower and asks for a repaint; updatePaintNode() later reads
 * the followed level and peak back and rebuilds all the vertices from them. The follower carries
 * the values between the two, so painting never reads the models.
 */
#include "MeterBar.hpp"

#include "RecordData.hpp"
#include "RecordShapes.hpp"

#include <array>

namespace Corvane {

namespace {

QColor mix(const QColor& a, const QColor& b, qreal t) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t),
                          float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

MeterBar::MeterBar(QQuickItem* parent) : FrameItem(parent) {
  setFlag(ItemHasContents, true);
  setImplicitHeight(10);
  connect(this, &MeterBar::colorsChanged, this, &QQuickItem::update);
}

void MeterBar::setData(RecordData* data) {
  if (data_ == data) return;
  data_ = data;
  Q_EMIT dataChanged();
}

void MeterBar::setIndex(int index) {
  if (index_ == index) return;
  index_ = index;
  Q_EMIT indexChanged();
}

void MeterBar::setCheck(SoundCheckModel* check) {
  if (check_ == check) return;
  check_ = check;
  Q_EMIT checkChanged();
}

MeterBar::Layout MeterBar::layout(qreal level, qreal peak, qreal width) {
  return {QRectF(0, 2, width, 6), QRectF(0, 2, width * level, 6), QRectF(width * peak, 0, 2, 10)};
}

void MeterBar::frame(double at) {
  // The record model wins whenever it is set: a source without a level then gives none, and the
  // sound check is not asked instead.
  const auto raw = LevelFollower::usable(data_ ? data_->level(index_) : check_ ? check_->inputLevel() : std::nullopt);
  follower_.follow(raw, at);
  QString reading = LevelFollower::reading(raw, follower_.peak());
  if (reading != reading_) {
    reading_ = std::move(reading);
    Q_EMIT readingChanged();
  }
  update();
}

QSGNode* MeterBar::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  const Layout laid = layout(shownLevel(), shownPeak(), width());
  std::vector<RecordShapes::Vertex> vertices;
  vertices.reserve(160);
  RecordShapes::roundedRect(vertices, laid.track, 3, track_);
  // The gradient spans the fill itself: low, low, mid, high at even stops along it.
  const QRectF fill = laid.fill;
  // The blend changes at these two places: a fill 90 wide has them at 30 and 60, and x = 45 gives
  // t = 0.5, halfway from low to mid.
  const std::array<qreal, 2> stops{fill.left() + fill.width() / 3, fill.left() + fill.width() * 2 / 3};
  RecordShapes::roundedRect(
      vertices, fill, 3,
      [&](qreal x) {
        // An empty fill has no width to divide by, so t stays 0.
        const qreal t = fill.width() > 0 ? (x - fill.left()) / fill.width() : 0;
        if (t <= 1.0 / 3) return low_;
        if (t <= 2.0 / 3) return mix(low_, mid_, (t - 1.0 / 3) * 3);
        return mix(mid_, high_, (t - 2.0 / 3) * 3);
      },
      stops);
  RecordShapes::roundedRect(vertices, laid.tick, 0, tick_);
  return RecordShapes::fill(old, vertices);
}

}  // namespace Corvane

#include "moc_MeterBar.cpp"
