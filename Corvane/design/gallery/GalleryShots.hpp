#pragma once

#include <QQuickWindow>
#include <QString>
#include <QStringList>

namespace Corvane {

// Takes the gallery's screenshots (both pages, light and dark) into a folder and checks them:
// every colour swatch shows its token's colour, every icon cell draws, the empty id does not.
// Gives the problems found.
struct GalleryShots {
  static QStringList take(QQuickWindow* window, const QString& folder);
};

}  // namespace Corvane
