/*
 * Converts a Mark to and from JSON, with its kind stored by name.
 */
#include "VezuveVor/document/Mark.hpp"

#include <cstring>

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

std::string_view toString(Mark::Kind kind) { return kind == Mark::Kind::marker ? "marker" : "retake"; }

nlohmann::json Mark::toJson() const {
  // Made member by member: the episode writes tens of thousands of these.
  Json json(Json::value_t::object);
  // The reference points into json itself, so each emplace fills the returned object directly,
  // without the temporary pairs an initializer list would build.
  auto& members = json.get_ref<Json::object_t&>();
  members.emplace("at", at);
  members.emplace("id", id.value);
  members.emplace("kind", toString(kind));
  return json;
}

std::expected<Mark, std::string> Mark::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  // JsonReader:: is spelled out because id alone would name the member.
  VEZUVEVOR_TRY(id, JsonReader::id(o, "id"));
  VEZUVEVOR_TRY(kind, enumeration(o, "kind", &markKind));
  VEZUVEVOR_TRY(at, int64(o, "at"));
  return Mark{std::move(id), kind, at};
}

}  // namespace VezuveVor
