#pragma once
#include <span>
#include <vector>

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Track.hpp"

namespace VezuveVor {

// The horizontal strip of one track on the time line, in points from the top.
struct Lane {
  EntityID track;
  Track::Kind kind;
  double y;
  double height;

  // From `y` (inclusive) to `y` + `height` (exclusive).
  bool contains(double y) const { return y >= this->y && y < this->y + height; }
  bool operator==(const Lane&) const = default;
};

// The vertical layout of the lanes.
struct Lanes {
  static constexpr double ruler = 22;  // the ruler strip at the top
  static constexpr double gap = 6;     // space between lanes
  static constexpr double first = ruler + gap;
  static constexpr double voiceHeight = 72;
  static constexpr double otherHeight = 40;  // music and sound

  // One lane per track, in track order.
  static std::vector<Lane> layout(std::span<const Track> tracks);
  static double height(Track::Kind kind) { return kind == Track::Kind::voice ? voiceHeight : otherHeight; }
  // The total height of the time line.
  static double height(std::span<const Lane> lanes);
};

}  // namespace VezuveVor
