/*
 * Converts a rundown to and from JSON, passing from Rundown to its parts and from each part to its
 * points. Array order is kept in both directions, so it carries the order of parts and points.
 */
#include "VezuveVor/document/Rundown.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

nlohmann::json Point::toJson() const {
  return Json{{"id", id.value}, {"text", text}, {"detail", detail}, {"said", said}};
}

std::expected<Point, std::string> Point::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  // Plain id would refer to the member, hence the qualified reader.
  VEZUVEVOR_TRY(id, JsonReader::id(o, "id"));
  VEZUVEVOR_TRY(text, string(o, "text"));
  VEZUVEVOR_TRY(detail, string(o, "detail"));
  VEZUVEVOR_TRY(said, boolean(o, "said"));
  // text and detail are both strings, so only their position here keeps them apart.
  return Point{std::move(id), std::move(text), std::move(detail), said};
}

nlohmann::json Part::toJson() const {
  return Json{{"id", id.value}, {"title", title}, {"note", note}, {"points", array(points)}, {"script", script}};
}

std::expected<Part, std::string> Part::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(id, JsonReader::id(o, "id"));
  VEZUVEVOR_TRY(title, string(o, "title"));
  VEZUVEVOR_TRY(note, string(o, "note"));
  // Points are converted before the part is built, through Point::fromJson.
  VEZUVEVOR_TRY(points, records<Point>(o, "points"));
  VEZUVEVOR_TRY(script, string(o, "script"));
  return Part{std::move(id), std::move(title), std::move(note), std::move(points), std::move(script)};
}

// Both pairs of braces matter: with one pair the JSON would be an array of "parts" and the list
// instead of an object.
nlohmann::json Rundown::toJson() const { return Json{{"parts", array(parts)}}; }

std::expected<Rundown, std::string> Rundown::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(parts, records<Part>(*checked, "parts"));
  return Rundown{std::move(parts)};
}

}  // namespace VezuveVor
