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

}  // namespace Palettes

}  // namespace Corvane
