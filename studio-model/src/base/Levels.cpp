#include "VezuveVor/base/Levels.hpp"

#include <cfloat>
#include <cmath>

namespace VezuveVor {

double gain(int millibels) {
  if (millibels <= silenceMillibels) return 0.0;
  return std::pow(10.0, static_cast<double>(millibels) / 2000.0);
}

int millibels(double gain) {
  if (!(gain > 0.0)) return silenceMillibels;
  // An infinite gain counts as the largest finite one, so the conversion below stays defined.
  if (std::isinf(gain)) gain = DBL_MAX;
  double x = std::round(2000.0 * std::log10(gain));  // halves away from zero
  if (x < silenceMillibels) return silenceMillibels;
  return static_cast<int>(x);  // at most about 616600 for finite doubles
}

}  // namespace VezuveVor
