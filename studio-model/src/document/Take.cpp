/*
 * Places a stretch of a source on the raw time line and converts the take to and from JSON.
 */
#include "VezuveVor/document/Take.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

// The start is where the source's frame 0 would lie, so from and to are source frames: start 1000,
// from 200 and to 500 cover 1200 to 1500.
RawRange Take::raw() const { return RawRange{start + from, start + to}; }

nlohmann::json Take::toJson() const {
  Json json{{"id", id.value}, {"source", source.value}, {"track", track.value},
            {"start", start}, {"from", from},           {"to", to}};
  if (part) json["part"] = part->value;
  return json;
}

std::expected<Take, std::string> Take::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  // Qualified because the member id would hide the reader function.
  VEZUVEVOR_TRY(id, JsonReader::id(o, "id"));
  VEZUVEVOR_TRY(source, JsonReader::id(o, "source"));
  VEZUVEVOR_TRY(track, JsonReader::id(o, "track"));
  VEZUVEVOR_TRY(start, int64(o, "start"));
  VEZUVEVOR_TRY(from, int64(o, "from"));
  VEZUVEVOR_TRY(to, int64(o, "to"));
  VEZUVEVOR_TRY(part, optionalId(o, "part"));
  // Start, from and to are all 64-bit numbers, so only their order here tells them apart.
  return Take{std::move(id), std::move(source), std::move(track), start, from, to, std::move(part)};
}

}  // namespace VezuveVor
