/*
 * Supplies the standard sound settings and converts settings, with their steps, voices and rebuild
 * data, to and from JSON. Reading builds the nested records first and the whole object last, so a
 * failed read never yields half-filled settings. It checks presence and type, while ranges are
 * left to problems(), so a strength of 150 can be read and is reported there.
 */
#include "VezuveVor/document/StudioSound.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

// Built once on the first call and shared by reference for the rest of the run; callers who want
// different values change a copy.
const StudioSound& StudioSound::standard() {
  static const StudioSound settings{
      .on = true,
      .strength = 70,
      .clean = {true, 550},
      .room = {false, 300},
      .breaths = {true, 400},
      .tone = {true, 500},
      .deess = {true, 350},
      .level = {true, 700},
      .compress = {false, 250},
      .loudness = true,
      .target = -1600,
      .voices = {},
      .rebuild = std::nullopt,
  };
  return settings;
}

nlohmann::json StudioSound::Step::toJson() const { return Json{{"on", on}, {"amount", amount}}; }

std::expected<StudioSound::Step, std::string> StudioSound::Step::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(on, boolean(*checked, "on"));
  VEZUVEVOR_TRY(amount, int32(*checked, "amount"));
  // Built by position, in the order the members are declared.
  return Step{on, amount};
}

nlohmann::json StudioSound::Voice::toJson() const { return Json{{"track", track.value}, {"strength", strength}}; }

std::expected<StudioSound::Voice, std::string> StudioSound::Voice::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  // Voice has no member named id, so the reader function can be called without a qualifier here.
  VEZUVEVOR_TRY(track, id(*checked, "track"));
  VEZUVEVOR_TRY(strength, int32(*checked, "strength"));
  return Voice{std::move(track), strength};
}

// The spot keeps both texts, before and after, along with the source id and its start and end.
nlohmann::json StudioSound::Rebuild::GuardedSpot::toJson() const {
  return Json{{"source", source.value}, {"start", start}, {"end", end}, {"original", original}, {"rebuilt", rebuilt}};
}

std::expected<StudioSound::Rebuild::GuardedSpot, std::string> StudioSound::Rebuild::GuardedSpot::fromJson(
    const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(source, id(o, "source"));
  VEZUVEVOR_TRY(start, int64(o, "start"));
  VEZUVEVOR_TRY(end, int64(o, "end"));
  VEZUVEVOR_TRY(original, string(o, "original"));
  VEZUVEVOR_TRY(rebuilt, string(o, "rebuilt"));
  // The two numbers and the two texts each share a type, so a swapped pair would compile and
  // silently exchange their meaning.
  return GuardedSpot{std::move(source), start, end, std::move(original), std::move(rebuilt)};
}

nlohmann::json StudioSound::Rebuild::toJson() const {
  // Starts as an explicit object because a default JSON value is null: with no files it would be
  // written as null, and fromJson refuses anything but an object.
  Json map = Json::object();
  for (const auto& [key, value] : files) map[key] = value;
  return Json{{"files", std::move(map)}, {"guarded", array(guarded)}};
}

std::expected<StudioSound::Rebuild, std::string> StudioSound::Rebuild::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  const Json* map = member(o, "files");
  // Unlike rebuild itself, files is required once a rebuild is present; an empty object is
  // accepted.
  if (map == nullptr) return std::unexpected(at("files", "missing"));
  // Must come before the loop, since only iterators over an object have keys.
  if (!map->is_object()) return std::unexpected(at("files", "expected an object"));
  std::map<std::string, std::string> files;
  for (auto it = map->begin(); it != map->end(); ++it) {
    // One value that is not a string fails the whole read, and the message names both files and
    // the key concerned.
    if (!it->is_string()) return std::unexpected(within("files", at(it.key(), "expected a string")));
    files.emplace(it.key(), it->get<std::string>());
  }
  VEZUVEVOR_TRY(guarded, records<GuardedSpot>(o, "guarded"));
  return Rebuild{std::move(files), std::move(guarded)};
}

nlohmann::json StudioSound::toJson() const {
  Json json{{"on", on},
            {"strength", strength},
            {"clean", clean.toJson()},
            {"room", room.toJson()},
            {"breaths", breaths.toJson()},
            {"tone", tone.toJson()},
            {"deess", deess.toJson()},
            {"level", level.toJson()},
            {"compress", compress.toJson()},
            {"loudness", loudness},
            {"target", target},
            {"voices", array(voices)}};
  // The key is left out when there is no rebuild, matching the optional read in fromJson.
  if (rebuild) json["rebuild"] = rebuild->toJson();
  return json;
}

std::expected<StudioSound, std::string> StudioSound::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(on, boolean(o, "on"));
  VEZUVEVOR_TRY(strength, int32(o, "strength"));
  // A step has no default on reading: each of the seven must be present, even when switched off.
  VEZUVEVOR_TRY(clean, record<Step>(o, "clean"));
  VEZUVEVOR_TRY(room, record<Step>(o, "room"));
  VEZUVEVOR_TRY(breaths, record<Step>(o, "breaths"));
  VEZUVEVOR_TRY(tone, record<Step>(o, "tone"));
  VEZUVEVOR_TRY(deess, record<Step>(o, "deess"));
  VEZUVEVOR_TRY(level, record<Step>(o, "level"));
  VEZUVEVOR_TRY(compress, record<Step>(o, "compress"));
  VEZUVEVOR_TRY(loudness, boolean(o, "loudness"));
  VEZUVEVOR_TRY(target, int32(o, "target"));
  VEZUVEVOR_TRY(voices, records<Voice>(o, "voices"));
  VEZUVEVOR_TRY(rebuild, optionalRecord<Rebuild>(o, "rebuild"));
  // Positional, so this order must follow the member declarations. The seven steps have one type,
  // and exchanging two would compile but apply each one's settings to the other.
  return StudioSound{on,
                     strength,
                     clean,
                     room,
                     breaths,
                     tone,
                     deess,
                     level,
                     compress,
                     loudness,
                     target,
                     std::move(voices),
                     std::move(rebuild)};
}

}  // namespace VezuveVor
