/*
 * Converts a Fade and its curve to and from JSON, with the curve stored by name.
 */
#include "VezuveVor/document/Fade.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

std::string_view toString(Curve curve) {
  switch (curve) {
    case Curve::linear:
      return "linear";
    case Curve::equalPower:
      return "equalPower";
  }
  return "";
}

// Must accept the same spellings that toString writes, or a saved fade could not be read back.
std::optional<Curve> curve(std::string_view text) {
  if (text == "linear") return Curve::linear;
  if (text == "equalPower") return Curve::equalPower;
  return std::nullopt;
}

nlohmann::json Fade::toJson() const {
  Json json{{"length", length}, {"curve", std::string(toString(curve))}};
  // Zero is left out here and fromJson reads a missing value as 0, so both directions agree.
  if (before != 0) json["before"] = before;
  if (after != 0) json["after"] = after;
  return json;
}

std::expected<Fade, std::string> Fade::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(length, int64(o, "length"));
  // The qualified name is needed because plain curve means the member inside Fade.
  VEZUVEVOR_TRY(shape, enumeration(o, "curve", &VezuveVor::curve));
  VEZUVEVOR_TRY(before, optionalInt64(o, "before"));
  VEZUVEVOR_TRY(after, optionalInt64(o, "after"));
  return Fade{length, shape, before.value_or(0), after.value_or(0)};
}

}  // namespace VezuveVor
