#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// Private helpers for turning doubles into frames without undefined conversions.
namespace VezuveVor::rounding {

inline constexpr double int64Low = -9223372036854775808.0;  // -2^63, exactly representable
inline constexpr double int64High = 9223372036854775808.0;  // 2^63, first value beyond the range

// The nearest whole number (halves away from zero) when it fits a signed 64-bit integer.
inline std::optional<std::int64_t> rounded(double x) {
  double r = std::round(x);
  if (!(r >= int64Low && r < int64High)) return std::nullopt;  // NaN fails both comparisons
  return static_cast<std::int64_t>(r);
}

// As rounded(), but saturating at the ends of the range; NaN gives 0.
inline std::int64_t roundedClamped(double x) {
  if (std::isnan(x)) return 0;
  if (auto r = rounded(x)) return *r;
  return x < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

}  // namespace VezuveVor::rounding
