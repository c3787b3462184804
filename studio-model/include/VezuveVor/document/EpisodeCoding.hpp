#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/base/DocumentError.hpp"
#include "VezuveVor/document/Episode.hpp"

namespace VezuveVor {

// The episode's document "episode.json": sorted keys, pretty printed, bare slashes.
struct EpisodeCoding {
  // The document's bytes; fails as damaged ("not encodable: ...") when a value has no JSON form.
  static std::expected<std::string, DocumentError> encode(const Episode& episode);
  // The episode of a document of any format up to 10, upgraded to 10 in memory and checked
  // against the episode rules.
  static std::expected<Episode, DocumentError> decode(std::string_view bytes);

  // The document as a JSON value, and the reading of one for a given format (the key table
  // of each format); used by encode and decode.
  static nlohmann::json toJson(const Episode& episode);
  static std::expected<Episode, std::string> fromJson(const nlohmann::json& json, std::int64_t format);
};

}  // namespace VezuveVor
