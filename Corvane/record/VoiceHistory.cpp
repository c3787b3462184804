#include "VoiceHistory.hpp"

#include <algorithm>
#include <cmath>

namespace Corvane {

void VoiceHistory::add(std::optional<double> level, std::optional<float> microphones, Time at) {
  heights.erase(heights.begin());
  // A level that is not a number (no sound at all reads as minus infinity) is the lowest bar.
  double height = lowest;
  if (level && !std::isnan(*level)) height = std::max(std::clamp((*level + 60) / 60, 0.0, 1.0), lowest);
  heights.push_back(height);
  newest = at;
  if (!microphones) {
    levels.clear();
    zeros = 0;
    return;
  }
  zeros = *microphones == 0 ? zeros + 1 : 0;
  const double decibels = *microphones > 0 ? 20 * std::log10(double(*microphones)) : floorLevel;
  if (levels.size() >= mostLevels) levels.erase(levels.begin());
  levels.push_back(std::max(decibels, floorLevel));
}

}  // namespace Corvane
