#pragma once

#include "Brand.hpp"

#include <QStringList>
#include <vector>

namespace Corvane {

// The brand font files in the program's resources (each family's weights under its folder of
// ":/Corvane/Shows/fonts/"), registered once per process before a view draws in a brand font. A
// family the program does not carry is not offered, and draws in the design typeface.
struct BrandFonts {
  // The first read registers the files found and the design fonts; gives the design fonts' value.
  static bool registered();
  // The brand font files the program carries.
  static QStringList found();
  // The fonts with files among `files`, the design typeface always, in the order of all fonts.
  static std::vector<Brand::Font> carried(const QStringList& files = found());
  // The family `font` is drawn under here (registered first): its own where the program carries
  // it, else the design typeface's.
  static QString drawn(Brand::Font font);
};

}  // namespace Corvane
