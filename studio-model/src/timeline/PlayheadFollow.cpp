#include "VezuveVor/timeline/PlayheadFollow.hpp"

namespace VezuveVor {

void PlayheadFollow::playing(bool running) {
  if (running && !wasPlaying_) following_ = true;
  wasPlaying_ = running;
}

std::optional<double> PlayheadFollow::scroll(double x, double width) {
  // Comparisons with NaN are false: a NaN position neither scrolls nor starts following.
  bool inView = x >= 0 && x <= width - lead;
  bool outOfView = x < 0 || x > width - lead;
  if (!following_) {
    if (inView) following_ = true;
    return std::nullopt;
  }
  if (outOfView) return x - lead;
  return std::nullopt;
}

}  // namespace VezuveVor
