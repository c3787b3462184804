#include "VezuveVor/document/Clip.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

nlohmann::json Clip::toJson() const {
  Json json{{"id", id.value},
            {"source", source.value},
            {"track", track.value},
            {"sourceStart", sourceStart},
            {"sourceLength", sourceLength},
            {"anchor", anchor.toJson()},
            {"loop", loop},
            {"level", level},
            {"points", array(points)},
            {"fadeIn", fadeIn.toJson()},
            {"fadeOut", fadeOut.toJson()},
            {"duck", duck}};
  if (end) json["end"] = end->toJson();
  if (length) json["length"] = *length;
  if (phase) json["phase"] = *phase;
  return json;
}

std::expected<Clip, std::string> Clip::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(id, JsonReader::id(o, "id"));
  VEZUVEVOR_TRY(source, JsonReader::id(o, "source"));
  VEZUVEVOR_TRY(track, JsonReader::id(o, "track"));
  VEZUVEVOR_TRY(sourceStart, int64(o, "sourceStart"));
  VEZUVEVOR_TRY(sourceLength, int64(o, "sourceLength"));
  VEZUVEVOR_TRY(anchor, record<Anchor>(o, "anchor"));
  VEZUVEVOR_TRY(end, optionalRecord<Anchor>(o, "end"));
  VEZUVEVOR_TRY(loop, boolean(o, "loop"));
  VEZUVEVOR_TRY(length, optionalInt64(o, "length"));
  VEZUVEVOR_TRY(phase, optionalInt64(o, "phase"));
  VEZUVEVOR_TRY(level, int32(o, "level"));
  VEZUVEVOR_TRY(points, records<LevelPoint>(o, "points"));
  VEZUVEVOR_TRY(fadeIn, record<Fade>(o, "fadeIn"));
  VEZUVEVOR_TRY(fadeOut, record<Fade>(o, "fadeOut"));
  VEZUVEVOR_TRY(duck, int32(o, "duck"));
  return Clip{std::move(id),
              std::move(source),
              std::move(track),
              sourceStart,
              sourceLength,
              std::move(anchor),
              std::move(end),
              loop,
              length,
              phase,
              level,
              std::move(points),
              fadeIn,
              fadeOut,
              duck};
}

}  // namespace VezuveVor
