#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/base/EntityID.hpp"

namespace VezuveVor {

// One lane: takes lie on voice tracks, clips on music and sound tracks.
struct Track {
  enum class Kind { voice, music, sound };

  EntityID id;
  Kind kind;
  std::string name;
  int color;  // 0 to 7
  int level;  // millibels, -12000 to 2400
  bool muted;
  bool solo;

  nlohmann::json toJson() const;
  static std::expected<Track, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Track&) const = default;
};

std::string_view toString(Track::Kind kind);
std::optional<Track::Kind> trackKind(std::string_view text);

}  // namespace VezuveVor
