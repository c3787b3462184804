#include "VezuveVor/document/Mark.hpp"

#include <cstring>

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

std::string_view toString(Mark::Kind kind) { return kind == Mark::Kind::marker ? "marker" : "retake"; }

std::optional<Mark::Kind> markKind(std::string_view text) {
  // Both names are six bytes long: one length check and two comparisons the compiler makes in place.
  if (text.size() != 6) return std::nullopt;
  if (std::memcmp(text.data(), "marker", 6) == 0) return Mark::Kind::marker;
  if (std::memcmp(text.data(), "retake", 6) == 0) return Mark::Kind::retake;
  return std::nullopt;
}

nlohmann::json Mark::toJson() const {
  // Made member by member: the episode writes tens of thousands of these.
  Json json(Json::value_t::object);
  auto& members = json.get_ref<Json::object_t&>();
  members.emplace("at", at);
  members.emplace("id", id.value);
  members.emplace("kind", toString(kind));
  return json;
}

std::expected<Mark, std::string> Mark::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(id, JsonReader::id(o, "id"));
  VEZUVEVOR_TRY(kind, enumeration(o, "kind", &markKind));
  VEZUVEVOR_TRY(at, int64(o, "at"));
  return Mark{std::move(id), kind, at};
}

}  // namespace VezuveVor
