#pragma once
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/EntityID.hpp"

namespace VezuveVor {

// A talking point of a rundown part.
struct Point {
  EntityID id;  // prefix o
  std::string text;
  std::string detail;  // citations such as [2] are written here
  bool said;

  nlohmann::json toJson() const;
  static std::expected<Point, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Point&) const = default;
};

// One part of the episode's plan.
struct Part {
  EntityID id;  // prefix p
  std::string title;
  std::string note;
  std::vector<Point> points;
  std::string script;  // one sentence a line; empty when none

  nlohmann::json toJson() const;
  static std::expected<Part, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Part&) const = default;
};

// The plan of parts and points, in running order.
struct Rundown {
  std::vector<Part> parts;

  nlohmann::json toJson() const;
  static std::expected<Rundown, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Rundown&) const = default;
};

} // namespace VezuveVor
