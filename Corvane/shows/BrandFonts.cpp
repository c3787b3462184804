#include "BrandFonts.hpp"

#include "Brand.hpp"
#include "DesignFonts.hpp"

#include <QFile>
#include <QFontDatabase>

namespace Corvane {

QStringList BrandFonts::found() {
  QStringList files;
  for (Brand::Font font : Brand::allFonts()) {
    const QString file = resourceFile(font);
    if (file.isEmpty()) continue;
    const QString path = QStringLiteral(":/Corvane/Shows/fonts/") + file;
    if (QFile::exists(path)) files.append(path);
  }
  return files;
}

bool BrandFonts::registered() {
  static const bool done = [] {
    for (const QString& file : found()) QFontDatabase::addApplicationFont(file);
    return DesignFonts::registered();
  }();
  return done;
}

}  // namespace Corvane
