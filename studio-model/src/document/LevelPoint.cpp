/*
 * Reads, writes, evaluates and splits a level curve made of points, which must be sorted by
 * offset.
 */
#include "VezuveVor/document/LevelPoint.hpp"

#include <algorithm>

#include "VezuveVor/base/JsonReader.hpp"
#include "VezuveVor/base/Levels.hpp"

namespace VezuveVor {

using namespace JsonReader;

nlohmann::json LevelPoint::toJson() const { return Json{{"offset", offset}, {"level", level}}; }

std::expected<LevelPoint, std::string> LevelPoint::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(offset, int64(*checked, "offset"));
  VEZUVEVOR_TRY(level, int32(*checked, "level"));
  return LevelPoint{offset, level};
}

// No points means level 0, and outside the points the nearest end's level holds. Between two
// points the blend is linear in gain, not in level: with points at 100 and 300, offset 150 gives t
// = 50 / 200 = 0.25.
int levelAt(const std::vector<LevelPoint>& points, std::int64_t offset) {
  if (points.empty()) return 0;
  if (offset <= points.front().offset) return points.front().level;
  if (offset >= points.back().offset) return points.back().level;
  // The checks above guarantee a point on both sides, and next lies strictly after offset, so the
  // division below never has a zero divisor.
  auto next = std::ranges::upper_bound(points, offset, {}, &LevelPoint::offset);
  auto previous = next - 1;
  double a = gain(previous->level);
  double b = gain(next->level);
  double t = static_cast<double>(offset - previous->offset) / static_cast<double>(next->offset - previous->offset);
  return millibels(a + t * (b - a));
}

// Both halves get a point with the level at the cut, so the curve stays joined. Offsets 0, 100 and
// 300 split at 100 become 0, 100 and 0, 200; a point exactly on the cut is replaced by these two.
std::pair<std::vector<LevelPoint>, std::vector<LevelPoint>> split(const std::vector<LevelPoint>& points,
                                                                  std::int64_t at) {
  if (points.empty()) return {};
  int v = levelAt(points, at);
  std::vector<LevelPoint> before;
  std::vector<LevelPoint> after{LevelPoint{0, v}};
  for (const auto& point : points) {
    if (point.offset < at) before.push_back(point);
    if (point.offset > at) after.push_back(LevelPoint{point.offset - at, point.level});
  }
  before.push_back(LevelPoint{at, v});
  return {std::move(before), std::move(after)};
}

}  // namespace VezuveVor
