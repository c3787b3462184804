#pragma once
#include <cstdint>
#include <optional>
#include <variant>

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/time/Cut.hpp"
#include "VezuveVor/timeline/Placement.hpp"

namespace VezuveVor {

struct Episode;

// A finished or ongoing drag on the time line, turned into one edit by `edit(episode, gesture)`.
struct Gesture {
  // Drag a take or clip by a distance, possibly onto another track.
  struct Move {
    Placement::Item item;
    std::int64_t by;
    std::optional<EntityID> to;
    bool operator==(const Move&) const = default;
  };
  struct TrimStart {
    Placement::Item item;
    std::int64_t by;
    bool operator==(const TrimStart&) const = default;
  };
  struct TrimEnd {
    Placement::Item item;
    std::int64_t by;
    bool operator==(const TrimEnd&) const = default;
  };
  // Set a clip's fade-in or fade-out length.
  struct FadeIn {
    EntityID clip;
    std::int64_t length;
    bool operator==(const FadeIn&) const = default;
  };
  struct FadeOut {
    EntityID clip;
    std::int64_t length;
    bool operator==(const FadeOut&) const = default;
  };

  std::variant<Move, TrimStart, TrimEnd, FadeIn, FadeOut> value;

  static Gesture move(Placement::Item item, std::int64_t by, std::optional<EntityID> to = std::nullopt) {
    return {Move{std::move(item), by, std::move(to)}};
  }
  static Gesture trimStart(Placement::Item item, std::int64_t by) { return {TrimStart{std::move(item), by}}; }
  static Gesture trimEnd(Placement::Item item, std::int64_t by) { return {TrimEnd{std::move(item), by}}; }
  static Gesture fadeIn(EntityID clip, std::int64_t length) { return {FadeIn{std::move(clip), length}}; }
  static Gesture fadeOut(EntityID clip, std::int64_t length) { return {FadeOut{std::move(clip), length}}; }

  bool operator==(const Gesture&) const = default;
};

// The setTake or setClip edit that performs a drag; nothing when it changes nothing or
// names a missing take, clip or source.
std::optional<Edit> edit(const Episode& episode, const Gesture& gesture);
// The raw cut that removes the edited range [from, to); nothing for an empty range.
std::optional<Cut> cut(const Episode& episode, std::int64_t from, std::int64_t to);

}  // namespace VezuveVor
