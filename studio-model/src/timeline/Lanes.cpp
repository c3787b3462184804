/*
 * Stacks the tracks from top to bottom as lanes, in the order given. The total height ends with a
 * gap, where a next lane would begin.
 */
#include "VezuveVor/timeline/Lanes.hpp"

namespace VezuveVor {

std::vector<Lane> Lanes::layout(std::span<const Track> tracks) {
  std::vector<Lane> lanes;
  lanes.reserve(tracks.size());
  double y = first;
  for (const Track& track : tracks) {
    lanes.push_back(Lane{track.id, track.kind, y, height(track.kind)});
    y += height(track.kind) + gap;
  }
  return lanes;
}

double Lanes::height(std::span<const Lane> lanes) {
  if (lanes.empty()) return first;
  return lanes.back().y + lanes.back().height + gap;
}

}  // namespace VezuveVor
