#pragma once
// The studio tools' texts are UTF-8 (their own, the episode's and the brain's); `q` makes the
// QString a tool answers with from any of them. The names of the brand kit's palettes and fonts,
// which the brand and package tools list and accept.
#include "Brand.hpp"
#include "Palette.hpp"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace Corvane::ToolText {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString q(const std::string& utf8) { return QString::fromStdString(utf8); }
inline QString q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

inline QStringList paletteNames() {
  QStringList names;
  for (const Palette palette : Palettes::all) names << q(Palettes::rawValue(palette));
  return names;
}

inline QStringList fontNames() {
  QStringList names;
  for (const Brand::Font font : Brand::allFonts()) names << rawValue(font);
  return names;
}

}  // namespace Corvane::ToolText
