#pragma once
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/base/EntityID.hpp"

namespace VezuveVor {

// A marker or retake mark dropped while recording, on the raw time line.
struct Mark {
  enum class Kind { marker, retake };

  EntityID id;  // prefix m
  Kind kind;
  std::int64_t at;

  nlohmann::json toJson() const;
  static std::expected<Mark, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Mark&) const = default;
};

std::string_view toString(Mark::Kind kind);
// Inline, since the episode's reader asks it of every mark.
inline std::optional<Mark::Kind> markKind(std::string_view text) {
  // Both names are six bytes long: one length check and two comparisons the compiler makes in place.
  if (text.size() != 6) return std::nullopt;
  if (std::memcmp(text.data(), "marker", 6) == 0) return Mark::Kind::marker;
  if (std::memcmp(text.data(), "retake", 6) == 0) return Mark::Kind::retake;
  return std::nullopt;
}

}  // namespace VezuveVor
