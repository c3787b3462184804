/*
 * Converts a Release to and from JSON, with its look stored by name and its time left out when
 * unset.
 */
#include "VezuveVor/document/Release.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

std::string_view toString(Release::Look look) {
  switch (look) {
    case Release::Look::waveform:
      return "waveform";
    case Release::Look::captions:
      return "captions";
    case Release::Look::chapters:
      return "chapters";
  }
  return "";
}

// Searches allLooks through toString, so a look missing from that list cannot be read back.
std::optional<Release::Look> releaseLook(std::string_view text) {
  for (auto look : Release::allLooks) {
    if (toString(look) == text) return look;
  }
  return std::nullopt;
}

nlohmann::json Release::toJson() const {
  // The member has a trailing underscore because explicit is a C++ keyword; the JSON key does not.
  Json json{{"explicit", explicit_}, {"look", std::string(toString(look))}};
  if (at) json["at"] = *at;
  return json;
}

std::expected<Release, std::string> Release::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(at, optionalInt64(*checked, "at"));
  VEZUVEVOR_TRY(isExplicit, boolean(*checked, "explicit"));
  VEZUVEVOR_TRY(look, enumeration(*checked, "look", &releaseLook));
  return Release{at, isExplicit, look};
}

}  // namespace VezuveVor
