#include "VezuveVor/time/Cut.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

// Made member by member: the episode writes tens of thousands of these.
nlohmann::json Cut::toJson() const {
  Json json(Json::value_t::object);
  auto& members = json.get_ref<Json::object_t&>();
  members.emplace("end", end);
  members.emplace("start", start);
  return json;
}

std::expected<Cut, std::string> Cut::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(start, int64(*checked, "start"));
  VEZUVEVOR_TRY(end, int64(*checked, "end"));
  return Cut{start, end};
}

}  // namespace VezuveVor
