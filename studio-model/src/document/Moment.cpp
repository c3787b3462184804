/*
 * Converts a Moment to and from JSON and its three enums to and from their stored names. Parsing a
 * name walks the enum's list of values and compares with what toString gives, so the spellings
 * exist in one place only. fromJson passes those parsers to the JSON readers; it does not compare
 * start with end or limit the score, which is left to Moment::problems().
 */
#include "VezuveVor/document/Moment.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

std::string_view toString(Moment::Behind behind) {
  switch (behind) {
    case Moment::Behind::cover:
      return "cover";
    case Moment::Behind::photo:
      return "photo";
    case Moment::Behind::video:
      return "video";
    case Moment::Behind::waveform:
      return "waveform";
    case Moment::Behind::scenes:
      return "scenes";
  }
  // Reached only by a value outside the named enumerators.
  return "";
}

// A new value needs both a case in toString and an entry in allBehinds; without the entry it can
// be written but not read back.
std::optional<Moment::Behind> momentBehind(std::string_view text) {
  for (auto behind : Moment::allBehinds) {
    if (toString(behind) == text) return behind;
  }
  return std::nullopt;
}

std::string_view toString(Moment::Captions captions) {
  switch (captions) {
    case Moment::Captions::word:
      return "word";
    case Moment::Captions::line:
      return "line";
    case Moment::Captions::none:
      return "none";
  }
  return "";
}

std::optional<Moment::Captions> momentCaptions(std::string_view text) {
  for (auto captions : Moment::allCaptions) {
    if (toString(captions) == text) return captions;
  }
  return std::nullopt;
}

std::string_view toString(Moment::Size size) {
  switch (size) {
    case Moment::Size::vertical:
      return "vertical";
    case Moment::Size::square:
      return "square";
    case Moment::Size::wide:
      return "wide";
  }
  return "";
}

// The match is exact, including case, so "Wide" gives nullopt.
std::optional<Moment::Size> momentSize(std::string_view text) {
  for (auto size : Moment::allSizes) {
    if (toString(size) == text) return size;
  }
  return std::nullopt;
}

nlohmann::json Moment::toJson() const {
  Json json{{"id", id.value},
            {"start", start},
            {"end", end},
            {"title", title},
            {"picked", picked},
            {"behind", std::string(toString(behind))},
            {"captions", std::string(toString(captions))},
            {"sizes", names(sizes)}};
  // A moment without a score has no "score" key, which keeps "not scored" apart from a score of 0.
  if (score) json["score"] = *score;
  return json;
}

std::expected<Moment, std::string> Moment::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(id, JsonReader::id(o, "id"));
  VEZUVEVOR_TRY(start, int64(o, "start"));
  VEZUVEVOR_TRY(end, int64(o, "end"));
  VEZUVEVOR_TRY(title, string(o, "title"));
  VEZUVEVOR_TRY(score, optionalInt32(o, "score"));
  VEZUVEVOR_TRY(picked, boolean(o, "picked"));
  VEZUVEVOR_TRY(behind, enumeration(o, "behind", &momentBehind));
  VEZUVEVOR_TRY(captions, enumeration(o, "captions", &momentCaptions));
  VEZUVEVOR_TRY(sizes, enumerations(o, "sizes", &momentSize));
  // The order is that of Moment's members. start and end have the same type, so swapping them
  // would still compile.
  return Moment{std::move(id), start, end, std::move(title), score, picked, behind, captions, std::move(sizes)};
}

}  // namespace VezuveVor
