/*
 * Keeps one picture and paints it scaled into the item, scheduling a repaint before the change is
 * announced.
 */
#include "PackagePicture.hpp"

#include <QPainter>

namespace Corvane {

PackagePicture::PackagePicture(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void PackagePicture::setImage(const QImage& image) {
  // Copies of a QImage share their cache key, so setting the same picture again neither repaints
  // nor signals.
  if (image.cacheKey() == image_.cacheKey()) return;
  image_ = image;
  update();
  Q_EMIT imageChanged();
}

void PackagePicture::paint(QPainter* painter) {
  if (image_.isNull() || width() <= 0 || height() <= 0) return;
  // A 300 by 200 picture in a 150 by 150 item is drawn 150 by 100, starting at y 50.
  const QSizeF shown = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(QRectF((width() - shown.width()) / 2, height() - shown.height(), shown.width(), shown.height()),
                     image_);
}

}  // namespace Corvane

#include "moc_PackagePicture.cpp"
