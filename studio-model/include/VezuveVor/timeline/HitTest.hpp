#pragma once
#include <cstddef>
#include <optional>
#include <span>

#include "VezuveVor/timeline/Lanes.hpp"
#include "VezuveVor/timeline/Placement.hpp"
#include "VezuveVor/timeline/TimelineScale.hpp"

namespace VezuveVor {

// What lies under the pointer: a block and the part of it that was pressed.
struct Hit {
  enum class Zone { body, start, end, fadeIn, fadeOut };

  std::size_t placement;  // index into the placements that were tested
  Placement::Item item;
  Zone zone;

  bool operator==(const Hit&) const = default;
};

struct HitTest {
  static constexpr double edge = 6;         // reach of a fade handle either side of it
  static constexpr double handle = 12;      // the strip at the top of a lane where fade handles are grabbed
  static constexpr double narrowest = 3;    // least width of a block, and the slack outside its ends
  static constexpr double wide = 18;        // blocks this wide or narrower offer only their body
  static constexpr double trimReach = 3.5;  // reach of a start or end edge

  // The block under the point, the latest on its lane first; nothing outside every lane or block.
  static std::optional<Hit> hit(double x, double y, std::span<const Placement> placements, std::span<const Lane> lanes,
                                const TimelineScale& scale);
};

}  // namespace VezuveVor
