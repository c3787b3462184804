/*
 * Turns a brand kit into JSON and back, and maps slots and fonts to their stored names.
 * Brand::toJson writes the slots that hold music through Music::toJson; Brand::fromJson reads them
 * back through readMusic and Music::fromJson, and gives either a whole brand or a text naming the
 * part that failed. The stored name, drawn family and resource folder of a font come from one
 * table indexed by the Font enum, so both must keep the same order. A slot's stored name is also
 * its JSON key.
 */
#include "Brand.hpp"

#include <nlohmann/json.hpp>

namespace Corvane {

namespace {

// A changed raw text makes saved brands with that font unreadable, since brandFont matches it
// exactly; family and folder are not stored in the JSON.
struct FontFacts {
  Brand::Font font;
  const char* raw;
  const char* family;
  const char* folder;
};

// Row order must follow Brand::Font, as factsOf uses the enum value as an unchecked index:
// Font::fraunces is 3 and finds row 3. The empty folder marks the design typeface.
constexpr FontFacts fontFacts[] = {
    {Brand::Font::inter, "Inter", "Inter Variable", ""},
    {Brand::Font::archivo, "Archivo", "Archivo", "Archivo"},
    {Brand::Font::bricolage, "Bricolage Grotesque", "Bricolage Grotesque", "BricolageGrotesque"},
    {Brand::Font::fraunces, "Fraunces", "Fraunces", "Fraunces"},
    {Brand::Font::instrumentSerif, "Instrument Serif", "Instrument Serif", "InstrumentSerif"},
    {Brand::Font::anton, "Anton", "Anton", "Anton"},
    {Brand::Font::montserrat, "Montserrat", "Montserrat", "Montserrat"},
    {Brand::Font::spaceGrotesk, "Space Grotesk", "Space Grotesk", "SpaceGrotesk"},
};

const FontFacts& factsOf(Brand::Font font) { return fontFacts[int(font)]; }

std::string utf8(const QString& text) { return text.toStdString(); }
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// A missing or null key is a success with no music, while a malformed value is an error with the
// key put in front, such as "sting: starter: unknown sound".
std::expected<std::optional<Brand::Music>, std::string> readMusic(const nlohmann::json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return std::optional<Brand::Music>{};
  auto music = Brand::Music::fromJson(*found);
  if (!music) return std::unexpected(std::string(key) + ": " + music.error());
  return std::optional<Brand::Music>{std::move(*music)};
}

}  // namespace

nlohmann::json Brand::Music::toJson() const {
  if (const StarterSound* sound = starterSound()) return {{"starter", {{"sound", std::string(sound->rawValue())}}}};
  // With two alternatives in the variant, whatever is no starter sound is Own; a third alternative
  // would make std::get throw here.
  const Own& file = std::get<Own>(choice);
  return {{"own", {{"name", utf8(file.name)}, {"file", utf8(file.file)}}}};
}

std::expected<Brand::Music, std::string> Brand::Music::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) return std::unexpected("expected an object");
  const bool starter = json.contains("starter"), own = json.contains("own");
  // The two flags are equal when neither key or both are present, so {} is refused as well as an
  // object with both. Other keys are ignored.
  if (starter == own) return std::unexpected("Invalid number of keys found, expected one.");
  if (starter) {
    const auto& inner = json.at("starter");
    if (!inner.is_object() || !inner.contains("sound") || !inner.at("sound").is_string())
      return std::unexpected("starter: expected a sound");
    const auto sound = StarterSound::fromRawValue(inner.at("sound").get<std::string>());
    if (!sound) return std::unexpected("starter: unknown sound");
    return Music::starter(*sound);
  }
  const auto& inner = json.at("own");
  if (!inner.is_object() || !inner.contains("name") || !inner.at("name").is_string() || !inner.contains("file") ||
      !inner.at("file").is_string())
    return std::unexpected("own: expected a name and a file");
  // The texts are taken as they are: an empty name reads, and the file is not looked for on disk.
  return Music::own(fromUtf8(inner.at("name").get<std::string>()), fromUtf8(inner.at("file").get<std::string>()));
}

const Brand& Brand::standard() {
  static const Brand brand;
  return brand;
}

const std::array<Brand::Slot, 3>& Brand::allSlots() {
  static const std::array<Slot, 3> all{Slot::intro, Slot::sting, Slot::outro};
  return all;
}

const std::array<Brand::Font, 8>& Brand::allFonts() {
  static const std::array<Font, 8> all{Font::inter,           Font::archivo, Font::bricolage,  Font::fraunces,
                                       Font::instrumentSerif, Font::anton,   Font::montserrat, Font::spaceGrotesk};
  return all;
}

// Anything other than intro and sting falls to outro, so a new slot needs its own branch here and
// in the const overload.
std::optional<Brand::Music>& Brand::music(Slot slot) {
  return slot == Slot::intro ? intro : slot == Slot::sting ? sting : outro;
}

const std::optional<Brand::Music>& Brand::music(Slot slot) const {
  return slot == Slot::intro ? intro : slot == Slot::sting ? sting : outro;
}

nlohmann::json Brand::toJson() const {
  nlohmann::json json{{"palette", utf8(palette)}, {"font", utf8(rawValue(font))}};
  // An empty slot leaves its key out, which readMusic takes as no music. The names list is written
  // even when empty, because fromJson refuses a brand without it.
  for (Slot slot : allSlots())
    if (const auto& chosen = music(slot)) json[utf8(rawValue(slot))] = chosen->toJson();
  nlohmann::json list = nlohmann::json::array();
  for (const auto& name : names) list.push_back({{"heard", name.heard}, {"written", name.written}});
  json["names"] = std::move(list);
  return json;
}

// Stops at the first bad part. An unknown palette name is kept, so it survives reading and writing
// again, but an unknown font fails the whole brand.
std::expected<Brand, std::string> Brand::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) return std::unexpected("brand: expected an object");
  Brand brand;
  if (!json.contains("palette") || !json.at("palette").is_string()) return std::unexpected("palette: expected text");
  brand.palette = fromUtf8(json.at("palette").get<std::string>());
  if (!json.contains("font") || !json.at("font").is_string()) return std::unexpected("font: expected text");
  const auto font = brandFont(fromUtf8(json.at("font").get<std::string>()));
  if (!font) return std::unexpected("font: unknown font");
  brand.font = *font;
  for (Slot slot : allSlots()) {
    // These keys must equal rawValue(slot), under which toJson writes; a mismatch would read as an
    // empty slot, not as an error.
    auto music = readMusic(json, slot == Slot::intro ? "intro" : slot == Slot::sting ? "sting" : "outro");
    if (!music) return std::unexpected(music.error());
    brand.music(slot) = std::move(*music);
  }
  if (!json.contains("names") || !json.at("names").is_array()) return std::unexpected("names: expected a list");
  // Entries keep their stored order and are not checked for duplicates.
  for (const auto& entry : json.at("names")) {
    if (!entry.is_object() || !entry.contains("heard") || !entry.at("heard").is_string() ||
        !entry.contains("written") || !entry.at("written").is_string())
      return std::unexpected("names: expected heard and written texts");
    brand.names.push_back({entry.at("heard").get<std::string>(), entry.at("written").get<std::string>()});
  }
  return brand;
}

QString rawValue(Brand::Slot slot) {
  switch (slot) {
    case Brand::Slot::intro:
      return QStringLiteral("intro");
    case Brand::Slot::sting:
      return QStringLiteral("sting");
    case Brand::Slot::outro:
      return QStringLiteral("outro");
  }
  // Reached only by a value outside the enum, and gives a null text.
  return {};
}

std::optional<Brand::Slot> brandSlot(const QString& raw) {
  for (Brand::Slot slot : Brand::allSlots())
    if (rawValue(slot) == raw) return slot;
  return std::nullopt;
}

QString rawValue(Brand::Font font) { return QString::fromUtf8(factsOf(font).raw); }

// The comparison is case-sensitive and takes the table's text as Latin-1, while rawValue decodes
// it as UTF-8. Raw names therefore have to stay ASCII to match themselves.
std::optional<Brand::Font> brandFont(const QString& raw) {
  for (const auto& facts : fontFacts)
    if (raw == QLatin1String(facts.raw)) return facts.font;
  return std::nullopt;
}

QString family(Brand::Font font) { return QString::fromUtf8(factsOf(font).family); }
QString resourceFolder(Brand::Font font) { return QString::fromUtf8(factsOf(font).folder); }

}  // namespace Corvane
