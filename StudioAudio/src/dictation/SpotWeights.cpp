/*
 * Each query moves spots from the start-sorted list into an active set, drops those whose fade has
 * ended, and takes the largest weight among the rest, so overlapping fades do not add up.
 */
#include "SpotWeights.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace StudioAudio {

SpotWeights::SpotWeights(std::span<const WordGuard::Spot> sorted, std::int64_t crossfade)
    : fade_(std::max<std::int64_t>(crossfade, 1)) {
  ranges_.reserve(sorted.size());
  // A spot ending before its start (never made here) is held empty at its start.
  for (const auto& spot : sorted) ranges_.push_back({spot.start, std::max(spot.start, spot.end)});
}

double SpotWeights::at(std::int64_t frame) {
  const Wide v = frame;
  while (next_ < ranges_.size() && ranges_[next_].start - fade_ <= v) active_.push_back(ranges_[next_++]);
  // A dropped spot does not come back, so an earlier frame asked later would miss it.
  std::erase_if(active_, [&](const Range& r) { return r.end + fade_ <= v; });
  double weight = 0;
  for (const Range& r : active_) {
    if (r.start <= v && v < r.end) return 1;
    Wide d = 0;
    if (r.start - fade_ <= v && v < r.start) {
      d = v - (r.start - fade_);
    } else if (r.end <= v && v < r.end + fade_) {
      d = (r.end + fade_) - v;
    } else {
      continue;
    }
    double x = std::min(double(d) / double(fade_), 1.0);
    // Half a cosine: with a fade of 4, one frame before a start gives d = 3, x = 0.75 and about
    // 0.85.
    weight = std::max(weight, 0.5 * (1 - std::cos(std::numbers::pi * x)));
  }
  return weight;
}

}  // namespace StudioAudio
