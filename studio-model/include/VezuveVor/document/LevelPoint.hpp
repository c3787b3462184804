#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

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

// The level at an offset of a list of points sorted by offset: the first or last point's level
// outside them, else interpolated in amplitude between the two around it; 0 without points.
int levelAt(const std::vector<LevelPoint>& points, std::int64_t offset);
// The points of the two halves of a clip split at `at`: the earlier points and a point at `at`,
// and a point at 0 followed by the later points moved back by `at`. Both carry levelAt(at).
std::pair<std::vector<LevelPoint>, std::vector<LevelPoint>> split(const std::vector<LevelPoint>& points,
                                                                  std::int64_t at);

}  // namespace VezuveVor
