#pragma once

#include "Tandry/Text/Date.hpp"
#include "Tandry/Text/JSONError.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <expected>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Tandry {

class JSONValue;

// The shared JSON coders of every SDK library, so that dates, numbers and escaping are the same
// in every request, answer, stored document and query item. nlohmann-json keeps integers,
// unsigned integers and doubles apart underneath; records read integers through `integer`, which
// refuses fractions and overflow.
namespace TandryJSON {

// Deeper nesting is refused before parsing, so hostile bodies cannot exhaust the stack.
inline constexpr int maxDepth = 128;

// Thrown by a record's from_json; the coders turn it into a JSONError.
struct DecodingFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The whole text as one JSON document, nested at most `depth` levels; nothing but blanks may follow
// the value (a NUL byte included). Every JSON text the SDK reads goes through here.
std::expected<nlohmann::json, JSONError> parse(std::string_view text, int depth = maxDepth);
// Compact text: no added spaces, slashes unescaped, invalid UTF-8 replaced; refuses numbers that
// are not finite.
std::expected<std::string, JSONError> encode(const nlohmann::json& json);

// RFC 3339 date-time, with or without a fraction of seconds, "Z" or a numeric offset; absent when
// the text is not one.
std::optional<Date> parseDate(std::string_view text);
// UTC with exactly three digits of milliseconds, rounded half away from zero first:
// 2024-05-01T09:04:05.120Z. Instants outside the years 1 to 9999 are written as those limits.
std::string formatDate(Date date);

// A whole number in range of I, from an integer, an unsigned or a whole double; else absent.
template <std::integral I>
std::optional<I> integer(const nlohmann::json& json) {
  if (json.is_number_unsigned()) {
    auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return std::nullopt;
    return static_cast<I>(value);
  }
  if (json.is_number_integer()) {
    auto value = json.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<I>) {
      if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<I>::max()) return std::nullopt;
    } else {
      if (value < std::numeric_limits<I>::min() || value > std::numeric_limits<I>::max()) return std::nullopt;
    }
    return static_cast<I>(value);
  }
  if (json.is_number_float()) {
    double value = json.get<double>();
    if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
    // Both bounds are zero or powers of two, so they are exact as doubles.
    const double low = static_cast<double>(std::numeric_limits<I>::min());
    const double high = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
    if (value < low || value >= high) return std::nullopt;
    return static_cast<I>(value);
  }
  return std::nullopt;
}

// A parsed document converted into T (its from_json); failures become JSONError.
template <class T>
std::expected<T, JSONError> decodeJSON(const nlohmann::json& json) {
  try {
    return json.get<T>();
  } catch (const std::exception& failure) {
    return std::unexpected(JSONError{failure.what()});
  }
}

template <class T>
std::expected<T, JSONError> decode(std::string_view text) {
  auto json = parse(text);
  if (!json) return std::unexpected(json.error());
  return decodeJSON<T>(*json);
}

// A value converted to a document (its to_json); failures become JSONError.
template <class T>
std::expected<nlohmann::json, JSONError> toJSON(const T& value) {
  try {
    return nlohmann::json(value);
  } catch (const std::exception& failure) {
    return std::unexpected(JSONError{failure.what()});
  }
}

template <class T>
requires(!std::same_as<T, nlohmann::json>) std::expected<std::string, JSONError> encode(const T& value) {
  auto json = toJSON(value);
  if (!json) return std::unexpected(json.error());
  return encode(*json);
}

}  // namespace TandryJSON

// Dates are written as formatDate text; read from a number of seconds since 1970 or from
// RFC 3339 text.
void to_json(nlohmann::json& json, const Date& date);
void from_json(const nlohmann::json& json, Date& date);
void to_json(nlohmann::json& json, const JSONValue& value);
void from_json(const nlohmann::json& json, JSONValue& value);

}  // namespace Tandry

// An absent optional is null, and null reads as an absent optional.
template <class T>
struct nlohmann::adl_serializer<std::optional<T>> {
  static void to_json(json& json, const std::optional<T>& value) {
    if (value)
      json = *value;
    else
      json = nullptr;
  }
  static void from_json(const json& json, std::optional<T>& value) {
    if (json.is_null())
      value.reset();
    else
      value = json.get<T>();
  }
};
