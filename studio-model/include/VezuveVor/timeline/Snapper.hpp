#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "VezuveVor/timeline/Placement.hpp"

namespace VezuveVor {

// The frames a drag snaps to: the episode's start, the playhead, the joins of the cuts and the
// edges of every block except those of the dragged item. Built once per press.
struct Snapper {
  std::vector<std::int64_t> frames;  // sorted, distinct

  Snapper(std::span<const Placement> placements, const std::optional<Placement::Item>& except, std::int64_t playhead,
          std::span<const std::int64_t> joins);

  // The nearest snap frame within `tolerance` (the earlier on a tie), or nothing.
  std::optional<std::int64_t> snap(std::int64_t frame, std::int64_t tolerance) const;
  // The distance `by`, adjusted so that the span's start or end lands on a snap frame.
  std::int64_t move(std::int64_t start, std::int64_t end, std::int64_t by, std::int64_t tolerance) const;
};

}  // namespace VezuveVor
