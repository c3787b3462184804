#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/base/EntityID.hpp"

namespace VezuveVor {

// A clip moment of the episode, on the raw time line.
struct Moment {
  enum class Behind { cover, photo, video, waveform, scenes };
  enum class Captions { word, line, none };
  // Ordered by declaration: vertical < square < wide.
  enum class Size { vertical, square, wide };

  static constexpr std::array<Behind, 5> allBehinds{Behind::cover, Behind::photo, Behind::video, Behind::waveform,
                                                    Behind::scenes};
  static constexpr std::array<Captions, 3> allCaptions{Captions::word, Captions::line, Captions::none};
  static constexpr std::array<Size, 3> allSizes{Size::vertical, Size::square, Size::wide};

  // The longest moment the clip tools accept, measured by its words: 180 seconds.
  static constexpr std::int64_t longest = 8640000;

  EntityID id;  // prefix v
  std::int64_t start;
  std::int64_t end;  // exclusive
  std::string title;
  std::optional<int> score;  // 0 to 100
  bool picked;
  Behind behind;
  Captions captions;
  std::vector<Size> sizes;  // ascending, no repeats

  // Made by the person from a sentence: it has no score.
  bool fromSentence() const { return !score.has_value(); }
  // The moment's rule breaches, in a fixed order; empty for a sound moment.
  std::vector<std::string> problems() const;

  nlohmann::json toJson() const;
  static std::expected<Moment, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const Moment&) const = default;
};

std::string_view toString(Moment::Behind behind);
std::optional<Moment::Behind> momentBehind(std::string_view text);
std::string_view toString(Moment::Captions captions);
std::optional<Moment::Captions> momentCaptions(std::string_view text);
std::string_view toString(Moment::Size size);
std::optional<Moment::Size> momentSize(std::string_view text);

// Frame size in pixels: vertical 1080 x 1920, square 1080 x 1080, wide 1920 x 1080.
int width(Moment::Size size);
int height(Moment::Size size);

}  // namespace VezuveVor
