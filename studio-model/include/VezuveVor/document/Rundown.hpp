#pragma once
#include <cstdint>
#include <expected>
#include <set>
#include <string_view>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/base/EntityID.hpp"

namespace VezuveVor {

// A talking point of a rundown part.
struct Point {
  EntityID id;  // prefix o
  std::string text;
  std::string detail;  // citations such as [2] are written here
  bool said;

  // The text is not blank.
  bool isWritten() const;
  // Both the text and the detail are blank.
  bool isEmpty() const;

  nlohmann::json toJson() const;
  static std::expected<Point, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Point&) const = default;
};

// One part of the episode's rundown.
struct Part {
  EntityID id;  // prefix p
  std::string title;
  std::string note;
  std::vector<Point> points;
  std::string script;  // one sentence a line; empty when none

  // The script's non-empty lines, trimmed of spaces and tabs.
  std::vector<std::string> scriptLines() const;
  // Maximal runs of characters that are neither white space nor line breaks.
  std::int64_t scriptWords() const;
  // At least one point has written text.
  bool hasPoints() const;
  // No written point, but script lines.
  bool isScriptOnly() const;
  // Nothing written in the part at all.
  bool isBlank() const;

  nlohmann::json toJson() const;
  static std::expected<Part, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Part&) const = default;
};

// The rundown: parts and points, in running order.
struct Rundown {
  std::vector<Part> parts;

  // The first part with the identifier, or nullptr.
  const Part* part(const EntityID& id) const;
  // The finding numbers cited in a rundown text as [2] or [2, 5].
  static std::set<std::int64_t> citations(std::string_view text);
  // The finding numbers cited in the points' texts and details, the notes and the scripts.
  std::set<std::int64_t> citations() const;

  nlohmann::json toJson() const;
  static std::expected<Rundown, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Rundown&) const = default;
};

}  // namespace VezuveVor
