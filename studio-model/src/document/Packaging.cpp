/*
 * Converts the packaging of an episode, with its chapters and cover looks, to and from JSON, tells
 * whether its text has been written, and hashes cover looks. Packaging delegates to Chapter and
 * CoverLook for the nested records. Optional values are written only when present and read back
 * through optional readers.
 */
#include "VezuveVor/document/Packaging.hpp"

#include "VezuveVor/base/Blank.hpp"
#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

nlohmann::json Chapter::toJson() const { return Json{{"at", at}, {"title", title}}; }

std::expected<Chapter, std::string> Chapter::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(at, int64(*checked, "at"));
  VEZUVEVOR_TRY(title, string(*checked, "title"));
  return Chapter{at, std::move(title)};
}

nlohmann::json CoverLook::toJson() const {
  Json json{{"palette", palette}, {"font", font}};
  // No key is written for a missing artwork, so fromJson can tell it from a present one.
  if (artwork) json["artwork"] = *artwork;
  return json;
}

std::expected<CoverLook, std::string> CoverLook::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(palette, string(*checked, "palette"));
  VEZUVEVOR_TRY(font, string(*checked, "font"));
  VEZUVEVOR_TRY(artwork, optionalString(*checked, "artwork"));
  return CoverLook{std::move(palette), std::move(font), std::move(artwork)};
}

nlohmann::json Packaging::toJson() const {
  Json json{{"titles", titles}, {"notes", notes}, {"chapters", array(chapters)}, {"covers", array(covers)}};
  if (cover) json["cover"] = cover->toJson();
  if (photo) json["photo"] = *photo;
  return json;
}

std::expected<Packaging, std::string> Packaging::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(titles, strings(o, "titles"));
  VEZUVEVOR_TRY(notes, string(o, "notes"));
  VEZUVEVOR_TRY(chapters, records<Chapter>(o, "chapters"));
  // The single cover may be absent, while covers is a list read like chapters.
  VEZUVEVOR_TRY(cover, optionalRecord<CoverLook>(o, "cover"));
  VEZUVEVOR_TRY(covers, records<CoverLook>(o, "covers"));
  VEZUVEVOR_TRY(photo, optionalString(o, "photo"));
  return Packaging{std::move(titles), std::move(notes),  std::move(chapters),
                   std::move(cover),  std::move(covers), std::move(photo)};
}

// Only titles, notes and chapters count; covers or a photo alone leave this false. Notes made up
// of blank text do not count either.
bool Packaging::isWritten() const { return !titles.empty() || !isBlank(notes) || !chapters.empty(); }

}  // namespace VezuveVor

// Equal looks must hash equally, so only values that equality also compares may be mixed in.
std::size_t std::hash<VezuveVor::CoverLook>::operator()(const VezuveVor::CoverLook& look) const noexcept {
  std::size_t h = std::hash<std::string>{}(look.palette);
  // The shifts make the result depend on the running hash, so the order of the mix calls matters
  // and palette and font are not interchangeable.
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>{}(look.font));
  // Presence is mixed in on its own, so a missing artwork and a present one take different paths
  // through the hash.
  mix(look.artwork.has_value() ? 1 : 0);
  if (look.artwork) mix(std::hash<std::string>{}(*look.artwork));
  return h;
}
