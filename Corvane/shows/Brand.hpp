#pragma once

#include "StarterSound.hpp"
#include "VezuveVor/words/Respelling.hpp"

#include <QString>
#include <array>
#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Corvane {

// A show's brand kit: the palette of its covers, clips and posts, the font of their type, three
// optional pieces of music and the show's name respellings. A plain value, changed only as
// whole brand steps of the show store.
struct Brand {
  enum class Slot { intro, sting, outro };
  enum class Font { inter, archivo, bricolage, fraunces, instrumentSerif, anton, montserrat, spaceGrotesk };

  // The music of one slot: a starter sound, or the user's own file kept in the show music folder.
  struct Music {
    struct Own {
      QString name;  // the chosen file's name, shown as the music's title
      QString file;  // the kept copy, relative to the show music folder
      friend bool operator==(const Own&, const Own&) = default;
    };
    std::variant<StarterSound, Own> choice;

    static Music starter(StarterSound sound) { return {sound}; }
    static Music own(QString name, QString file) { return {Own{std::move(name), std::move(file)}}; }
    const StarterSound* starterSound() const { return std::get_if<StarterSound>(&choice); }
    const Own* ownFile() const { return std::get_if<Own>(&choice); }

    nlohmann::json toJson() const;
    static std::expected<Music, std::string> fromJson(const nlohmann::json& json);
    friend bool operator==(const Music&, const Music&) = default;
  };

  QString palette = QStringLiteral("midnight");  // a palette's raw value, kept as read
  Font font = Font::inter;
  std::optional<Music> intro;
  std::optional<Music> sting;
  std::optional<Music> outro;
  std::vector<VezuveVor::Respelling> names;  // oldest first

  static const Brand& standard();
  static const std::array<Slot, 3>& allSlots();
  static const std::array<Font, 8>& allFonts();

  std::optional<Music>& music(Slot slot);
  const std::optional<Music>& music(Slot slot) const;

  nlohmann::json toJson() const;
  static std::expected<Brand, std::string> fromJson(const nlohmann::json& json);

  friend bool operator==(const Brand&, const Brand&) = default;
};

// The stored names of slots and fonts; building one matches the text exactly.
QString rawValue(Brand::Slot slot);
std::optional<Brand::Slot> brandSlot(const QString& raw);
QString rawValue(Brand::Font font);
std::optional<Brand::Font> brandFont(const QString& raw);
// The family a font is drawn under ("Inter Variable" for Inter).
QString family(Brand::Font font);
// The folder of a brand font's files in the program's resources; none for the design typeface.
QString resourceFolder(Brand::Font font);

}  // namespace Corvane
