#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace VezuveVor {

// How the finished episode goes out.
struct Release {
  enum class Look { waveform, captions, chapters };
  static constexpr std::array<Look, 3> allLooks{Look::waveform, Look::captions, Look::chapters};

  std::optional<std::int64_t> at;  // seconds since 1970 UTC; absent: when published
  bool explicit_;                  // "explicit" in JSON
  Look look;

  nlohmann::json toJson() const;
  static std::expected<Release, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const Release&) const = default;
};

std::string_view toString(Release::Look look);
std::optional<Release::Look> releaseLook(std::string_view text);

}  // namespace VezuveVor
