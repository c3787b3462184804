#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace VezuveVor {

// The shape of a fade.
enum class Curve { linear, equalPower };

std::string_view toString(Curve curve);
std::optional<Curve> curve(std::string_view text);

// One fade of a clip; `before` and `after` are the parts of the same fade that lie outside
// this clip after a split inside the fade.
struct Fade {
  static const Fade none;

  std::int64_t length;
  Curve curve;
  std::int64_t before;
  std::int64_t after;

  std::int64_t whole() const { return before + length + after; }
  bool isPart() const { return before != 0 || after != 0; }

  nlohmann::json toJson() const;
  static std::expected<Fade, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Fade&) const = default;
};

inline const Fade Fade::none{0, Curve::linear, 0, 0};

}  // namespace VezuveVor
