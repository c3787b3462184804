/*
 * Works out a fill's reduced size in points and the whole device pixels that cover it.
 */
#include "ShaderSizing.hpp"

#include <algorithm>
#include <cmath>

namespace Corvane {

// 33.3335 points at scale 3 give 100.0005 and round to 100, while 33.4 give 100.2 and go up to
// 101. The cap at 1e9 keeps the conversion to int in range.
int ShaderSizing::snap(double length, double scale) {
  const double p = length * scale;
  const double rounded = std::round(p);
  const double whole = std::abs(p - rounded) < 0.001 ? rounded : std::ceil(p);
  return std::max(1, int(std::min(whole, 1e9)));
}

ShaderSizing ShaderSizing::of(double W, double H, double displayScale, double resolution) {
  const double s = std::max(std::isfinite(displayScale) ? displayScale : 1.0, 1.0);
  const double r = std::clamp(std::isfinite(resolution) ? resolution : 1.0, 0.25, 1.0);
  ShaderSizing sizing;
  sizing.width = std::max(r * std::max(W, 0.0), 1 / s);
  sizing.height = std::max(r * std::max(H, 0.0), 1 / s);
  sizing.px = 1 / (s * r);
  sizing.k = r;
  sizing.pixelWidth = snap(sizing.width, s);
  sizing.pixelHeight = snap(sizing.height, s);
  return sizing;
}

}  // namespace Corvane
