#pragma once

#include <QString>
#include <array>

namespace Corvane {

// The eight colour sets tracks take their colour from by number, the same everywhere a track is
// drawn (timeline, track headers, lanes, speaker marks).
struct TrackPalette {
  static const std::array<QString, 8>& colors();
  // The set of a colour number; every number names one, negative ones wrap too.
  static const QString& color(int index);
};

}  // namespace Corvane
