#include "VezuveVor/time/Cut.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

nlohmann::json Cut::toJson() const { return Json{{"start", start}, {"end", end}}; }

std::expected<Cut, std::string> Cut::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(start, int64(*checked, "start"));
  VEZUVEVOR_TRY(end, int64(*checked, "end"));
  return Cut{start, end};
}

}  // namespace VezuveVor
