#pragma once

#include "IconCatalogue.hpp"

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>

namespace Corvane {

// Draws icons for views: "image://icon/<argb hex>/<weight>/<icon id>", where the weight is Qt's
// (100 thin ... 900 black). Symbols take the colour; the brand image keeps its own.
class IconImageProvider : public QQuickImageProvider {
 public:
  IconImageProvider();

  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

  // The artwork fitted (aspect kept, centred) into a square of `side` pixels.
  static QImage render(const IconArt& art, int side, const QColor& colour, int weight);
  static QString source(const QString& iconId, const QColor& colour, int weight);
};

}  // namespace Corvane
