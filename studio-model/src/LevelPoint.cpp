/*
 * Converts a level point to and from a JSON object; both directions must agree on the keys, with
 * offset read as 64-bit and level as 32-bit.
 */
#include "VezuveVor/LevelPoint.hpp"

#include "VezuveVor/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

nlohmann::json LevelPoint::toJson() const { return Json{{"offset", offset}, {"level", level}}; }

std::expected<LevelPoint, std::string> LevelPoint::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(offset, int64(*checked, "offset"));
  VEZUVEVOR_TRY(level, int32(*checked, "level"));
  return LevelPoint{offset, level};
}

} // namespace VezuveVor
