#pragma once
// The studio tools' texts are UTF-8 (their own, the episode's and the brain's); `q` makes the
// QString a tool answers with from any of them, `clock` a time as the tools write it, and `refusal`
// the refusal a tool throws. The names of the brand kit's palettes and fonts, which the brand and
// package tools list and accept.
#include "Brand.hpp"
#include "Palette.hpp"
#include "StudioTools.hpp"

#include "VezuveVor/words/ProducerClock.hpp"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace Corvane::ToolText {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString q(const std::string& utf8) { return QString::fromStdString(utf8); }
inline QString q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

inline QString clock(std::int64_t frames) { return q(VezuveVor::ProducerClock::text(frames)); }

inline StudioTools::Refusal refusal(const QString& text) { return StudioTools::Refusal{text}; }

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
