/*
 * Holds the ordered table of colour set names and wraps a number into it.
 */
#include "TrackPalette.hpp"

namespace Corvane {

const std::array<QString, 8>& TrackPalette::colors() {
  static const std::array<QString, 8> sets = {
      QStringLiteral("speakerHost"),  QStringLiteral("speakerGuest"), QStringLiteral("speakerThird"),
      QStringLiteral("speakerFourth"), QStringLiteral("music"),       QStringLiteral("accentToken"),
      QStringLiteral("speakerFifth"), QStringLiteral("warning")};
  return sets;
}

// The second remainder brings negatives into range: -1 gives 7, "warning", and 9 gives 1,
// "speakerGuest".
const QString& TrackPalette::color(int index) { return colors()[std::size_t(((index % 8) + 8) % 8)]; }

}  // namespace Corvane
