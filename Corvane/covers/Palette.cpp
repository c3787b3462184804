/*
 * Maps each palette to its stored name and its colour tokens, and stored names back to palettes.
 * `fromRaw` compares against `rawValue`, so each spelling stands in one place, and `drawn` adds
 * the fallback for unknown names.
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
  // Reached only by a value outside the enumerators. Leaving out `default` lets the compiler warn
  // when a new palette has no case.
  return "midnight";
}

std::optional<Palette> fromRaw(std::string_view raw) {
  // Searches `all`, so a palette left out of that list could be stored but not found again.
  for (const Palette palette : all)
    if (rawValue(palette) == raw) return palette;
  return std::nullopt;
}

Palette drawn(std::string_view raw) { return fromRaw(raw).value_or(Palette::midnight); }

Tokens tokens(Palette palette) {
  switch (palette) {
    case Palette::midnight:
      return {"coverMidnight", "coverMidnightDeep", "coverText"};
    case Palette::forest:
      return {"coverForest", "coverForestDeep", "coverText"};
    case Palette::paper:
      return {"coverPaper", "coverPaper", "coverInk"};
    case Palette::oxblood:
      return {"coverOxblood", "coverOxbloodDeep", "coverText"};
    case Palette::graphite:
      return {"coverGraphite", "coverGraphiteDeep", "coverText"};
  }
  return tokens(Palette::midnight);
}

}  // namespace Corvane::Palettes
