#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace VezuveVor {

// A chapter: raw position when stored, edited position when derived.
struct Chapter {
  std::int64_t at;
  std::string title;

  nlohmann::json toJson() const;
  static std::expected<Chapter, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const Chapter&) const = default;
};

// The look of an episode cover.
struct CoverLook {
  std::string palette;  // "midnight", "forest", "paper", "oxblood" or "graphite"
  std::string font;
  std::optional<std::string> artwork;  // package-relative background image

  nlohmann::json toJson() const;
  static std::expected<CoverLook, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const CoverLook&) const = default;
};

// Titles, notes, chapters and covers of an episode.
struct Packaging {
  std::vector<std::string> titles;
  std::string notes;
  std::vector<Chapter> chapters;
  std::optional<CoverLook> cover;
  std::vector<CoverLook> covers;
  std::optional<std::string> photo;  // package-relative path

  // True when titles, notes or chapters were written; the cover, looks and photo do not count.
  bool isWritten() const;

  nlohmann::json toJson() const;
  static std::expected<Packaging, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const Packaging&) const = default;
};

}  // namespace VezuveVor

template <>
struct std::hash<VezuveVor::CoverLook> {
  std::size_t operator()(const VezuveVor::CoverLook& look) const noexcept;
};
