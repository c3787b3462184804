/*
 * Turns palettes into stored names and back; the lookup compares against rawValue, so the switch
 * is the one table of names.
 */
#include "Palette.hpp"

namespace Corvane::Palettes {

std::string_view rawValue(Palette palette) {
  switch (palette) {
    case Palette::midnight:
      return "midnight";
    case Palette::forest:
      return "forest";
    case Palette::paper:
      return "paper";
    case Palette::oxblood:
      return "oxblood";
    case Palette::graphite:
      return "graphite";
  }
  // Reached only by a value outside the named palettes, such as one made by a cast.
  return "midnight";
}

std::optional<Palette> fromRaw(std::string_view raw) {
  for (const Palette palette : all)
    if (rawValue(palette) == raw) return palette;
  return std::nullopt;
}

}  // namespace Corvane::Palettes
