#pragma once
#include <cstdint>
#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace VezuveVor {

// A level change along a clip, at an offset on the clip's own time.
struct LevelPoint {
  std::int64_t offset;
  int level;  // millibels

  nlohmann::json toJson() const;
  static std::expected<LevelPoint, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const LevelPoint&) const = default;
};

} // namespace VezuveVor
