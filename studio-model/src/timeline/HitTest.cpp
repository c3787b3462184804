/*
 * Finds what lies under a pointer position: first the lane by y, then a placement on that lane's
 * track by x, then the zone of it that was touched. The index in the result refers to the given
 * placements.
 */
#include "VezuveVor/timeline/HitTest.hpp"

#include <algorithm>
#include <cmath>

namespace VezuveVor {

std::optional<Hit> HitTest::hit(double x, double y, std::span<const Placement> placements, std::span<const Lane> lanes,
                                const TimelineScale& scale) {
  auto lane = std::ranges::find_if(lanes, [&](const Lane& l) { return l.contains(y); });
  if (lane == lanes.end() || placements.empty()) return std::nullopt;

  // Walked from the back, so of overlapping placements the later one wins.
  for (std::size_t i = placements.size(); i-- > 0;) {
    const Placement& p = placements[i];
    if (p.track != lane->track) continue;
    double a = scale.x(p.start);
    double b = scale.x(p.end());
    double w = b - a;
    // Short placements are widened to stay within reach, and they offer only the body zone.
    double right = w > wide ? b : a + std::max(w, narrowest);
    if (!(x >= a - narrowest && x < right + narrowest)) continue;

    auto zone = Hit::Zone::body;
    if (w > wide) {
      bool near = false;
      if (p.item.kind == Placement::Item::Kind::clip && y < lane->y + handle) {
        double middle = (a + b) / 2;
        double fadeInHandle = scale.x(p.start + p.fadeIn);
        double fadeOutHandle = scale.x(p.end() - p.fadeOut);
        // The middle separates the handles, so two that nearly meet do not compete.
        if (std::abs(x - fadeInHandle) <= edge && x < middle) {
          zone = Hit::Zone::fadeIn;
          near = true;
        } else if (std::abs(x - fadeOutHandle) <= edge && x >= middle) {
          zone = Hit::Zone::fadeOut;
          near = true;
        }
      }
      if (!near) {
        // Only a piece that holds the item's real start or end can be trimmed there.
        if (p.holdsStart && std::abs(x - a) <= trimReach)
          zone = Hit::Zone::start;
        else if (p.holdsEnd && std::abs(x - b) <= trimReach)
          zone = Hit::Zone::end;
      }
    }
    return Hit{i, p.item, zone};
  }
  return std::nullopt;
}

}  // namespace VezuveVor
