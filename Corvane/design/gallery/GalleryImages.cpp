/*
 * Paints the two-coloured test image anew on each request, in the shared theme's appearance at
 * that moment. The id and the requested size are ignored, so a view must request it again to see a
 * switched appearance.
 */
#include "GalleryImages.hpp"

#include "Theme.hpp"

#include <QPainter>

namespace Corvane {

GalleryImages::GalleryImages() : QQuickImageProvider(QQuickImageProvider::Image) {}

QColor GalleryImages::top(bool dark) { return dark ? QColor(0, 0, 255) : QColor(255, 0, 0); }

// Each half takes the other appearance's top colour, so a switch swaps the two.
QColor GalleryImages::bottom(bool dark) { return top(!dark); }

QImage GalleryImages::requestImage(const QString&, QSize* size, const QSize&) {
  const bool dark = Theme::shared()->dark();
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.fillRect(0, 0, 40, 20, top(dark));
  painter.fillRect(0, 20, 40, 20, bottom(dark));
  painter.end();
  if (size) *size = image.size();
  return image;
}

}  // namespace Corvane
