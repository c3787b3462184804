/*
 * Converts between frames and horizontal points on the screen, using a zoom in frames per point
 * and the frame at x = 0. Zooming, scrolling and fitting return a new scale. Values that are not
 * finite are replaced on the way in, so they do not stick in the zoom or the origin.
 */
#include "VezuveVor/timeline/TimelineScale.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/Rounding.hpp"
#include "VezuveVor/time/Frames.hpp"

namespace VezuveVor {

namespace {

double zoomClamped(double framesPerPoint) {
  if (std::isnan(framesPerPoint)) return TimelineScale::zoomHigh;
  return std::clamp(framesPerPoint, TimelineScale::zoomLow, TimelineScale::zoomHigh);
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

constexpr std::int64_t rulerSeconds[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600};

}  // namespace

TimelineScale::TimelineScale(double framesPerPoint, double origin)
    : framesPerPoint(zoomClamped(framesPerPoint)), origin(finiteOr(origin, 0)) {}

double TimelineScale::x(std::int64_t frame) const { return (double(frame) - origin) / framesPerPoint; }

std::int64_t TimelineScale::frame(double x) const {
  double f = origin + x * framesPerPoint;
  return std::isnan(f) ? rounding::roundedClamped(origin) : rounding::roundedClamped(f);
}

std::int64_t TimelineScale::frames(double width) const { return rounding::roundedClamped(width * framesPerPoint); }

TimelineScale TimelineScale::zoomed(double factor, double around) const {
  double next = framesPerPoint / factor;
  if (std::isnan(next)) next = framesPerPoint;
  // Limited before the origin is computed, so the frame under the pointer stays in place even at
  // the end of the zoom range.
  next = zoomClamped(next);
  double x = finiteOr(around, 0);
  // From 100 to 50 frames per point around x = 50, origin 0 becomes 2500, and frame 5000 stays at
  // x = 50.
  return TimelineScale(next, (origin + x * framesPerPoint) - x * next);
}

TimelineScale TimelineScale::scrolled(double distance, std::int64_t length, double width, double margin) const {
  double lowest = -finiteOr(margin, 0) * framesPerPoint;
  // At the far end the last frame stands one margin before the right edge. Content shorter than
  // the view makes both limits equal, so it does not scroll.
  double highest = std::max(lowest, double(length) - (finiteOr(width, 0) - finiteOr(margin, 0)) * framesPerPoint);
  double next = std::clamp(origin + finiteOr(distance, 0) * framesPerPoint, lowest, highest);
  return TimelineScale(framesPerPoint, next);
}

TimelineScale TimelineScale::fitting(std::int64_t length, double width, double margin) {
  double m = finiteOr(margin, 0);
  double room = std::max(finiteOr(width, 0) - 2 * m, 1.0);
  // An empty or very short episode is shown as if it lasted one second.
  double framesPerPoint = zoomClamped(double(std::max(length, framesPerSecond)) / room);
  return TimelineScale(framesPerPoint, -m * framesPerPoint);
}

std::int64_t TimelineScale::rulerStep(double minimum) const {
  // The steps must stay in rising order, as the first wide enough one is taken. If a second is 40
  // points wide and the minimum is 60, the step is 2 seconds.
  for (std::int64_t seconds : rulerSeconds) {
    std::int64_t step = seconds * framesPerSecond;
    if (double(step) / framesPerPoint >= minimum) return step;
  }
  return rulerSeconds[std::size(rulerSeconds) - 1] * framesPerSecond;
}

}  // namespace VezuveVor
