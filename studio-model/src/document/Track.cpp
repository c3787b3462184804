/*
 * Converts a track to and from JSON, writing its kind as a word that trackKind must recognise on
 * reading.
 */
#include "VezuveVor/document/Track.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

std::string_view toString(Track::Kind kind) {
  switch (kind) {
    case Track::Kind::voice:
      return "voice";
    case Track::Kind::music:
      return "music";
    case Track::Kind::sound:
      return "sound";
  }
  // Only a value outside the three kinds gets here, and trackKind refuses the empty text it
  // yields.
  return "";
}

// An unknown word gives no kind rather than a default, so the caller has to handle it.
std::optional<Track::Kind> trackKind(std::string_view text) {
  if (text == "voice") return Track::Kind::voice;
  if (text == "music") return Track::Kind::music;
  if (text == "sound") return Track::Kind::sound;
  return std::nullopt;
}

nlohmann::json Track::toJson() const {
  return Json{{"id", id.value}, {"kind", std::string(toString(kind))},
              {"name", name},   {"color", color},
              {"level", level}, {"muted", muted},
              {"solo", solo}};
}

// All seven fields are required, and the first one that fails ends the read with its error.
std::expected<Track, std::string> Track::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(id, JsonReader::id(o, "id"));
  VEZUVEVOR_TRY(kind, enumeration(o, "kind", &trackKind));
  VEZUVEVOR_TRY(name, string(o, "name"));
  VEZUVEVOR_TRY(color, int32(o, "color"));
  VEZUVEVOR_TRY(level, int32(o, "level"));
  VEZUVEVOR_TRY(muted, boolean(o, "muted"));
  VEZUVEVOR_TRY(solo, boolean(o, "solo"));
  // Color and level are neighbours of one type, as are muted and solo, so keep this order.
  return Track{std::move(id), kind, std::move(name), color, level, muted, solo};
}

}  // namespace VezuveVor
