#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Corvane {

// The five colour palettes a show's covers, clips and scene videos are drawn in.
enum class Palette { midnight, forest, paper, oxblood, graphite };

namespace Palettes {

inline constexpr std::array<Palette, 5> all{Palette::midnight, Palette::forest, Palette::paper, Palette::oxblood,
                                            Palette::graphite};

// "midnight", "forest", ...: the stored names.
std::string_view rawValue(Palette palette);
// Only the exact stored name makes a palette.
std::optional<Palette> fromRaw(std::string_view raw);
// The palette a stored name draws in: midnight for any name that is none of the five.
Palette drawn(std::string_view raw);

// The colour tokens of a palette's ground, from the top-leading to the bottom-trailing corner
// (paper is one flat colour), and of the words drawn on it.
struct Tokens {
  std::string_view from;
  std::string_view to;
  std::string_view ink;
};
Tokens tokens(Palette palette);

}  // namespace Palettes

}  // namespace Corvane
