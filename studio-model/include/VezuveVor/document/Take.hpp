#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/base/EntityID.hpp"

namespace VezuveVor {

// A raw stretch [start, end).
struct RawRange {
  std::int64_t start;
  std::int64_t end;
  bool operator==(const RawRange&) const = default;
};

// A stretch of a source laid on a voice track.
struct Take {
  EntityID id;
  EntityID source;
  EntityID track;
  std::int64_t start;  // raw position of the source's frame 0
  std::int64_t from;   // first source frame played
  std::int64_t to;     // source frame at which playing stops
  std::optional<EntityID> part;

  // start + from up to start + to.
  RawRange raw() const;

  nlohmann::json toJson() const;
  static std::expected<Take, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Take&) const = default;
};

}  // namespace VezuveVor
