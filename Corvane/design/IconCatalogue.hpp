#pragma once

#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

namespace Corvane {

// What an icon id draws: a symbol tinted in the caller's colour, the brand image in its own
// colours, or nothing at all (a transparent square that keeps the layout).
struct IconArt {
  enum class Kind { symbol, brand, empty };
  Kind kind = Kind::empty;
  QString file;        // the artwork in the program's resources; empty for `empty`
  bool known = false;  // the id is in the catalogue (or names a symbol we have artwork for)
};

// The icon vocabulary: "sf:" symbol names and the one brand image "simple-icons:google",
// each mapped to its artwork.
struct IconCatalogue {
  // Every id of the catalogue with its artwork file (relative to the icon folder), in byte order.
  static const std::vector<std::pair<QString, QString>>& entries();
  static IconArt resolve(QStringView id);
  // What a symbol name without artwork here draws, so a wrong name is seen, not hidden.
  static QString fallbackFile();
  static QString folder();
};

}  // namespace Corvane
