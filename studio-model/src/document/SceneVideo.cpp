/*
 * Turns a scene and its timed words, lines and voice into JSON and back. Writing nests the parts'
 * own toJson results, and reading runs the matching fromJson methods, passing a failure up as an
 * error text. Values are only read here; rules such as unique line ids are checked by problems().
 */
#include "VezuveVor/document/SceneVideo.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

nlohmann::json TimedWord::toJson() const { return Json{{"text", text}, {"start", start}, {"end", end}}; }

std::expected<TimedWord, std::string> TimedWord::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(text, string(*checked, "text"));
  VEZUVEVOR_TRY(start, int64(*checked, "start"));
  VEZUVEVOR_TRY(end, int64(*checked, "end"));
  // Built by position, and start and end share a type, so swapping them would still compile.
  return TimedWord{std::move(text), start, end};
}

nlohmann::json SceneVideo::Line::toJson() const { return Json{{"id", id.value}, {"beat", beat}, {"text", text}}; }

std::expected<SceneVideo::Line, std::string> SceneVideo::Line::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  // The qualifier is needed because Line has a member named id, which would hide the reader
  // function.
  VEZUVEVOR_TRY(id, JsonReader::id(*checked, "id"));
  VEZUVEVOR_TRY(beat, string(*checked, "beat"));
  VEZUVEVOR_TRY(text, string(*checked, "text"));
  return Line{std::move(id), std::move(beat), std::move(text)};
}

nlohmann::json SceneVideo::Voice::toJson() const { return Json{{"source", source.toJson()}, {"words", array(words)}}; }

std::expected<SceneVideo::Voice, std::string> SceneVideo::Voice::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(source, record<Source>(*checked, "source"));
  VEZUVEVOR_TRY(words, records<TimedWord>(*checked, "words"));
  return Voice{std::move(source), std::move(words)};
}

nlohmann::json SceneVideo::toJson() const {
  Json json{{"lines", array(lines)},
            {"behind", std::string(toString(behind))},
            {"captions", std::string(toString(captions))}};
  // Optional parts get a key only when they hold a value, so a scene that never set them stays
  // without these keys.
  if (voice) json["voice"] = voice->toJson();
  if (captionScale) json["captionScale"] = *captionScale;
  if (sceneArt) json["sceneArt"] = *sceneArt;
  if (sceneMotion) json["sceneMotion"] = *sceneMotion;
  return json;
}

std::expected<SceneVideo, std::string> SceneVideo::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(lines, records<Line>(o, "lines"));
  VEZUVEVOR_TRY(voice, optionalRecord<Voice>(o, "voice"));
  // The texts written by toString must be ones this lookup accepts, or a saved scene could not be
  // read again.
  VEZUVEVOR_TRY(behind, enumeration(o, "behind", &momentBehind));
  VEZUVEVOR_TRY(captions, enumeration(o, "captions", &momentCaptions));
  VEZUVEVOR_TRY(captionScale, optionalNumber(o, "captionScale"));
  VEZUVEVOR_TRY(sceneMotion, optionalBoolean(o, "sceneMotion"));
  // The sixth place is sceneArt, left empty here and filled in below once its own read has
  // succeeded.
  SceneVideo scene{std::move(lines), std::move(voice), behind, captions, captionScale, std::nullopt, sceneMotion};
  auto sceneArt = optionalStrings(o, "sceneArt");
  if (!sceneArt) return std::unexpected(std::move(sceneArt.error()));
  // Two layers are unwrapped: the outer one says whether the read succeeded, the inner one whether
  // the list was given. An absent list stays distinct from an empty one.
  if (sceneArt->has_value()) scene.sceneArt.emplace(std::move(**sceneArt));
  return scene;
}

}  // namespace VezuveVor
