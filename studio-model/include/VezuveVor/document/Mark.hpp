#pragma once
#include <cstdint>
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
std::optional<Mark::Kind> markKind(std::string_view text);

}  // namespace VezuveVor
