#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Fade.hpp"

namespace VezuveVor {

struct Clip;
struct Episode;
class Resolver;

// Where a clip stands on the edited time line.
struct ClipSpan {
  std::int64_t start;
  std::int64_t length;
  bool operator==(const ClipSpan&) const = default;

  // The clip's start and its length on the edited time line, anchors resolved by `resolve`.
  static ClipSpan of(const Clip& clip, const Resolver& resolve);
};

// One block drawn on the time line: a kept piece of a take, or a clip.
struct Placement {
  // What a block draws: a take or a clip, by identifier.
  struct Item {
    enum class Kind { take, clip };
    Kind kind;
    EntityID id;

    static Item take(EntityID id) { return Item{Kind::take, std::move(id)}; }
    static Item clip(EntityID id) { return Item{Kind::clip, std::move(id)}; }
    bool operator==(const Item&) const = default;
  };

  // One point of a fade line: a frame from the placement's start and the gain there.
  using LinePoint = std::pair<std::int64_t, double>;

  Item item;
  EntityID track;
  EntityID source;
  std::int64_t start;  // edited frames
  std::int64_t length;
  std::int64_t sourceStart;  // source frame shown at `start` (a loop's first frame)
  std::int64_t loopLength;   // the clip's sourceLength when it loops, else 0
  std::int64_t loopPhase;
  std::int64_t fadeIn;  // visible fade lengths; 0 for takes
  std::int64_t fadeOut;
  bool holdsStart;  // this block carries the item's start edge
  bool holdsEnd;    // this block carries the item's end edge
  Fade inFade;      // the clip's fades as stored
  Fade outFade;

  std::int64_t end() const { return start + length; }

  // The points of the fade lines, frames measured from the placement's start; `steps`
  // segments for an equal-power curve, one straight segment for a linear one.
  std::vector<LinePoint> fadeInLine(int steps) const;
  std::vector<LinePoint> fadeOutLine(int steps) const;

  bool operator==(const Placement&) const = default;
};

// Where a clip stands on the edited time line, as the mix plan places it.
ClipSpan span(const Episode& episode, const Clip& clip);
// The blocks of the time line: the kept pieces of every take, then every clip.
std::vector<Placement> placements(const Episode& episode);

}  // namespace VezuveVor

template <>
struct std::hash<VezuveVor::Placement::Item> {
  std::size_t operator()(const VezuveVor::Placement::Item& item) const noexcept {
    return std::hash<VezuveVor::EntityID>{}(item.id) * 2 + (item.kind == VezuveVor::Placement::Item::Kind::clip);
  }
};
