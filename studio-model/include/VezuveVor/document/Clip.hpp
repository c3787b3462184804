#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/document/Anchor.hpp"
#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Fade.hpp"
#include "VezuveVor/document/LevelPoint.hpp"

namespace VezuveVor {

// Music or a sound on a music or sound track.
struct Clip {
  EntityID id;
  EntityID source;
  EntityID track;
  std::int64_t sourceStart;
  std::int64_t sourceLength;
  Anchor anchor;
  std::optional<Anchor> end;  // only on a looping clip
  bool loop;
  std::optional<std::int64_t> length;  // only with loop, 1 or more
  std::optional<std::int64_t> phase;   // only with loop, 1 up to sourceLength - 1
  int level;                           // millibels
  std::vector<LevelPoint> points;
  Fade fadeIn;
  Fade fadeOut;
  int duck;  // millibels, -4800 to 0

  nlohmann::json toJson() const;
  static std::expected<Clip, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Clip&) const = default;
};

}  // namespace VezuveVor
