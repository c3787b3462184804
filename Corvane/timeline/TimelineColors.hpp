#pragma once

#include "Appearance.hpp"

#include <QColor>
#include <vector>

namespace Corvane {

// The colours the timeline draws with, resolved once for an appearance from the design's colour
// sets (in sRGB: there is no per-window colour space here). The canvas makes them again when the
// appearance changes. Until then it draws with the placeholder values.
struct TimelineColors {
  std::vector<QColor> tracks;                         // the track palette, in order
  QColor quiet = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.3f);  // the quiet part of blocks
  QColor cream = Qt::white;                           // playhead; tracks without palette
  QColor accent = Qt::white;                          // border of the selected range
  QColor range = QColor::fromRgbF(1, 1, 1, 0.1f);     // fill of the selected range
  QColor ruler = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1);  // ruler labels
  QColor join = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.5f);  // dashed join marks
  QColor record = Qt::white;                          // the new-take marker

  // The placeholders.
  TimelineColors() = default;
  // Every colour of the appearance.
  static TimelineColors resolved(Appearance appearance);

  // The colour of a track's colour number (wrapping), or cream without a palette.
  QColor track(int index) const;

  bool operator==(const TimelineColors&) const = default;
};

}  // namespace Corvane
