/*
 * Finds whether a point is within the end radius of the capsule's middle line.
 */
#include "Capsule.hpp"

#include <algorithm>
#include <cmath>

namespace Corvane::Capsule {

bool contains(double x, double y, double w, double h) {
  // Written as a negation so that NaN coordinates are refused too.
  if (!(x >= 0 && y >= 0 && x <= w && y <= h)) return false;
  const double r = std::min(w, h) / 2;
  // For 100 × 40 the radius is 20; (5, 5) is measured from (20, 20), 21.2 away, so it is outside.
  const double cx = std::clamp(x, r, w - r);
  const double cy = std::clamp(y, r, h - r);
  return std::hypot(x - cx, y - cy) <= r;
}

}  // namespace Corvane::Capsule
