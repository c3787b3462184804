/*
 * Finds the brand font files in the program's resources, registers them once and picks the family
 * each font is drawn under.
 */
#include "BrandFonts.hpp"

#include "DesignFonts.hpp"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

QString folderPath(Brand::Font font) { return u":/Corvane/Shows/fonts/"_s + resourceFolder(font) + u'/'; }

}  // namespace

QStringList BrandFonts::found() {
  QStringList files;
  for (Brand::Font font : Brand::allFonts()) {
    if (resourceFolder(font).isEmpty()) continue;
    const QString folder = folderPath(font);
    // A folder that does not exist lists nothing, so its font is simply not carried.
    for (const QString& name : QDir(folder).entryList({u"*.ttf"_s}, QDir::Files, QDir::Name))
      files.append(folder + name);
  }
  return files;
}

std::vector<Brand::Font> BrandFonts::carried(const QStringList& files) {
  std::vector<Brand::Font> fonts;
  for (Brand::Font font : Brand::allFonts()) {
    const bool design = resourceFolder(font).isEmpty();
    const QString folder = folderPath(font);
    // The folder ends in a slash, so files under "AntonExtra/" would not count for "Anton".
    if (design || std::ranges::any_of(files, [&](const QString& file) { return file.startsWith(folder); }))
      fonts.push_back(font);
  }
  return fonts;
}

bool BrandFonts::registered() {
  // The static's initialiser runs once, even with several threads calling; later calls return the
  // stored value.
  static const bool done = [] {
    for (const QString& file : found()) DesignFonts::registerBuiltIn(file);
    return DesignFonts::registered();
  }();
  return done;
}

QString BrandFonts::drawn(Brand::Font font) {
  (void)registered();
  // Worked out once, so it relies on the resources staying the same while the program runs.
  static const std::vector<Brand::Font> here = carried();
  // The design typeface is registered here under its own family name.
  if (font == Brand::Font::inter || std::ranges::find(here, font) == here.end()) return DesignFonts::systemFamily();
  return family(font);
}

}  // namespace Corvane
