#include "Tandro/JSONEncoder.hpp"

#include "Tandro/Texts.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <cmath>

namespace Tandro {

namespace {
// 2001-01-01T00:00:00Z in seconds since 1970.
constexpr double referenceEpoch = 978307200.0;
}  // namespace

const JSONEncoder& JSONEncoder::tandryDefault() {
  static const JSONEncoder encoder{Keys::snakeCase, Dates::iso8601, true};
  return encoder;
}

const JSONEncoder& JSONEncoder::plain() {
  static const JSONEncoder encoder{Keys::asDeclared, Dates::referenceSeconds, false};
  return encoder;
}

std::string JSONEncoder::text(const nlohmann::json& json) const {
  std::string out = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!escapeSlashes) return out;
  // Outside strings JSON text holds no "/", so every one of them sits inside a string.
  std::string escaped;
  escaped.reserve(out.size());
  for (char c : out) {
    if (c == '/') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

nlohmann::json JSONEncoder::date(Tandry::Date date) const {
  if (dates == Dates::referenceSeconds) return date.secondsSince1970 - referenceEpoch;
  // Whole seconds: the core writes milliseconds, which this text leaves out.
  std::string text = Tandry::TandryJSON::formatDate(Tandry::Date{std::floor(date.secondsSince1970)});
  auto dot = text.find('.');
  if (dot != std::string::npos) text = text.substr(0, dot) + "Z";
  return text;
}

Tandry::JSONError JSONEncoder::notFinite() { return {std::string(Texts::notFinite)}; }

}  // namespace Tandro
