#pragma once
#include <cstdint>

namespace VezuveVor {

// Maps frames of the edited time line to horizontal points and back. Frames per point always
// lie in the zoom range; positions and widths that are not finite numbers never reach an
// integer conversion.
struct TimelineScale {
  // 10 up to 720000 frames per point.
  static constexpr double zoomLow = 10;
  static constexpr double zoomHigh = 720000;

  double framesPerPoint;
  double origin;  // the frame at horizontal position 0

  // Frames per point clamped to the zoom range (a value that is not a number gives the widest
  // view); an origin that is not finite becomes 0.
  TimelineScale(double framesPerPoint, double origin);

  double x(std::int64_t frame) const;
  // The frame at a position, rounded half away from zero; saturates at the ends of the 64-bit
  // range, and a position that is not a number gives the frame at 0.
  std::int64_t frame(double x) const;
  // A width in frames, rounded and guarded the same way.
  std::int64_t frames(double width) const;
  // Zoomed in by `factor` (above 1 zooms in), keeping the frame under `around` in place.
  TimelineScale zoomed(double factor, double around) const;
  // Scrolled by `distance` points, keeping the episode between `margin`s from either edge.
  TimelineScale scrolled(double distance, std::int64_t length, double width, double margin) const;
  // A scale that shows the whole length between margins.
  static TimelineScale fitting(std::int64_t length, double width, double margin);
  // The ruler's tick step in frames: the first of 1 s ... 1 h at least `minimum` points wide.
  std::int64_t rulerStep(double minimum) const;

  bool operator==(const TimelineScale&) const = default;
};

}  // namespace VezuveVor
