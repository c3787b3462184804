/*
 * Looks up the timeline's colours by name in the shared catalogue for one appearance and gives
 * each track its colour by number. A name the catalogue lacks leaves the placeholder in place.
 */
#include "TimelineColors.hpp"

#include "ColorCatalogue.hpp"
#include "TrackPalette.hpp"

namespace Corvane {

TimelineColors TimelineColors::resolved(Appearance appearance) {
  const ColorCatalogue& catalogue = ColorCatalogue::shared();
  TimelineColors colors;
  const auto resolve = [&](const QString& set, QColor& into) {
    if (const auto found = catalogue.set(set, appearance)) into = found->toRgb();
  };
  for (const QString& set : TrackPalette::colors()) {
    QColor color = colors.cream;
    resolve(set, color);
    colors.tracks.push_back(color);
  }
  resolve(QStringLiteral("quaternaryLabelToken"), colors.quiet);
  resolve(QStringLiteral("cream"), colors.cream);
  resolve(QStringLiteral("accentToken"), colors.accent);
  resolve(QStringLiteral("accentSoft"), colors.range);
  resolve(QStringLiteral("tertiaryLabelToken"), colors.ruler);
  resolve(QStringLiteral("separatorStrong"), colors.join);
  resolve(QStringLiteral("record"), colors.record);
  return colors;
}

QColor TimelineColors::track(int index) const {
  if (tracks.empty()) return cream;
  const int n = int(tracks.size());
  // In C++ -1 % 5 is -1, so n is added before a second remainder, which gives 4 and keeps negative
  // numbers in range.
  return tracks[std::size_t(((index % n) + n) % n)];
}

}  // namespace Corvane
