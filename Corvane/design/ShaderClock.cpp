/*
 * Computes effect time and the need for frames from its settings and arguments alone.
 */
#include "ShaderClock.hpp"

#include <algorithm>
#include <cmath>

namespace Corvane {

double ShaderClock::time(double elapsed, bool reduceMotion) const {
  if (!(speed > 0) || reduceMotion) return still;
  const double t = still + elapsed * speed;
  const double p = period > 0 ? period : 1;
  // Rounding down keeps negative times in range too: with period 10, 23 becomes 3 and -2 becomes
  // 8.
  return t - p * std::floor(t / p);
}

double ShaderClock::minimumInterval() const { return 1 / std::max(fps, 1.0); }

bool ShaderClock::playing(const Conditions& c) const {
  const bool animated = speed > 0 && !c.reduceMotion;
  const bool pointerDriven = c.pointer && c.lively && !c.reduceMotion;
  if (!animated && !pointerDriven) return false;
  return c.onScreen && c.sceneActive && !c.lowPower && !c.hot && !c.covered;
}

}  // namespace Corvane
