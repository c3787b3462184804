#pragma once

#include "VezuveVor/time/FrameRange.hpp"
#include "VezuveVor/timeline/Placement.hpp"

#include <variant>

namespace Corvane {

// What the edit stage has selected on the timeline: one take or clip, or a half-open stretch
// [start, end) of edited frames. The edit stage owns it; the timeline's content carries a copy.
struct TimelineSelection {
  using Item = VezuveVor::Placement::Item;
  using Range = VezuveVor::FrameRange;

  std::variant<Item, Range> value;

  static TimelineSelection item(Item item) { return {std::move(item)}; }
  static TimelineSelection range(Range range) { return {range}; }

  const Item* asItem() const { return std::get_if<Item>(&value); }
  const Range* asRange() const { return std::get_if<Range>(&value); }

  // Equal when both are the same case: an item of the same kind and id, or a range with the
  // same bounds.
  bool operator==(const TimelineSelection&) const = default;
};

}  // namespace Corvane
