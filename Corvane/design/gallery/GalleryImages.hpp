#pragma once

#include <QQuickImageProvider>

namespace Corvane {

// Images the gallery's shader fills read ("image://gallery/halves"): 40 × 40, the top half red
// and the bottom half blue in light, the other way round in dark, so that a look at two pixels
// tells whether an image arrived upright and was read again for the appearance.
class GalleryImages : public QQuickImageProvider {
 public:
  GalleryImages();
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
  static QColor top(bool dark);
  static QColor bottom(bool dark);
};

}  // namespace Corvane
