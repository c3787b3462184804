/*
 * Computes the points for drawing a fade's gain over a placement, with offsets counted from the
 * placement's start. Both fades share one function, which differs only in the direction of the
 * gain.
 */
#include "VezuveVor/timeline/Placement.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Rounding.hpp"

namespace VezuveVor {

namespace {

enum class Side { in, out };

std::vector<Placement::LinePoint> line(std::int64_t visible, const Fade& fade, int steps, Side side,
                                       std::int64_t shift) {
  std::vector<Placement::LinePoint> points;
  if (visible < 1) return points;
  double e = double(visible);
  double whole = fade.isPart() ? double(fade.whole()) : e;
  if (!(whole > 0)) whole = e;  // a part fade always has a positive whole; guard the division anyway
  // A straight line needs just its two ends; only the equal power curve is divided into steps.
  int segments = fade.curve == Curve::equalPower && steps > 1 ? steps : 1;
  points.reserve(std::size_t(segments) + 1);
  for (int i = 0; i <= segments; ++i) {
    double x = e * i / segments;
    // For a part fade the hidden frames count too: 100 visible frames with 50 hidden before and a
    // whole of 150 start at a third, not at 0.
    double t = side == Side::in ? (x + double(fade.before)) / whole : (double(fade.after) + e - x) / whole;
    t = std::clamp(t, 0.0, 1.0);
    double gain = fade.curve == Curve::linear ? t : std::sin(t * std::numbers::pi / 2);
    points.emplace_back(rounding::roundedClamped(x) + shift, gain);
  }
  return points;
}

}  // namespace

std::vector<Placement::LinePoint> Placement::fadeInLine(int steps) const {
  return line(fadeIn, inFade, steps, Side::in, 0);
}

std::vector<Placement::LinePoint> Placement::fadeOutLine(int steps) const {
  return line(fadeOut, outFade, steps, Side::out, length - fadeOut);
}

}  // namespace VezuveVor
