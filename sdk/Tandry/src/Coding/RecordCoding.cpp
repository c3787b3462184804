/*
 * Converts between JSON and the field types of records, and hashes those types. Each decode checks
 * the JSON type first and reports a mismatch by throwing a DecodingError with the current path, so
 * a value is assigned only after its checks have passed. The fail functions do not return, and the
 * code after calls to them relies on that.
 */
#include "Tandry/Coding/RecordCoding.hpp"

#include "Tandry/Text/Texts.hpp"

#include <cmath>
#include <functional>
#include <limits>

namespace Tandry::Coding {

namespace {

using Kind = DecodingError::Kind;

// Adds a key to the path without changing it: "user" and "id" give "user.id", and an empty path
// gives just "id".
std::string keyPath(const CodingPath& path, const char* key) {
  std::string text = path.text();
  if (!text.empty()) text += '.';
  return text + key;
}

std::string_view typeWord(const nlohmann::json& json) {
  // Fractions are tested first because is_number is true for them as well.
  if (json.is_number_float()) return "a number with a fraction";
  if (json.is_number()) return "an integer";
  switch (json.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "binary data";
  }
}

void missingValue(const CodingPath& path, std::string_view expected) {
  std::string text(Texts::expected);
  text += expected;
  text += Texts::foundNull;
  fail(Kind::valueMissing, path, std::move(text));
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

void fail(Kind kind, const CodingPath& path, std::string text) {
  throw DecodingError(kind, path.text(), std::move(text));
}

void typeMismatch(const CodingPath& path, std::string_view expected, const nlohmann::json& found) {
  // Null is reported as a missing value, not a wrong type. missingValue throws, so the rest runs
  // only for other types.
  if (found.is_null()) missingValue(path, expected);
  std::string text(Texts::expected);
  text += expected;
  text += Texts::found;
  text += typeWord(found);
  fail(Kind::typeMismatch, path, std::move(text));
}

void noneOfItsForms(const CodingPath& path, std::string_view unionName) {
  fail(Kind::dataCorrupted, path, std::string(unionName) + std::string(Texts::noneOfItsForms));
}

void missingKey(const CodingPath& path, const char* key) {
  throw DecodingError(Kind::keyMissing, keyPath(path, key), std::string(Texts::noValueForKey) + key + "\"");
}

// Returns the argument itself, so the reference is valid only as long as the caller's JSON.
const nlohmann::json& objectOf(const nlohmann::json& json, const CodingPath& path) {
  if (!json.is_object()) typeMismatch(path, "an object", json);
  return json;
}

const std::string& stringOf(const nlohmann::json& json, const CodingPath& path) {
  if (!json.is_string()) typeMismatch(path, "a string", json);
  return json.get_ref<const std::string&>();
}

void decode(const nlohmann::json& json, CodingPath& path, std::string& value) { value = stringOf(json, path); }

void decode(const nlohmann::json& json, CodingPath& path, bool& value) {
  if (!json.is_boolean()) typeMismatch(path, "a boolean", json);
  value = json.get<bool>();
}

void decode(const nlohmann::json& json, CodingPath& path, std::int64_t& value) {
  // The parser keeps integers (and fractions written as whole numbers, "3.0") as integers from
  // their text; only numbers given as doubles get here as floats.
  if (json.is_number_integer() && !json.is_number_unsigned()) {
    value = json.get<std::int64_t>();
    return;
  }
  // The library stores non-negative integers it parses as unsigned, so most whole numbers come
  // this way. 9223372036854775807 fits; one more is reported as out of range instead of wrapping
  // to a negative number.
  if (json.is_number_unsigned()) {
    auto whole = json.get<std::uint64_t>();
    if (whole > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      fail(Kind::dataCorrupted, path, std::to_string(whole) + std::string(Texts::outOfIntegerRange));
    value = static_cast<std::int64_t>(whole);
    return;
  }
  if (json.is_number_float()) {
    double number = json.get<double>();
    // A double of 3.0 passes and 3.5 is a type mismatch. Infinity and NaN are turned away here
    // too, before the range test and the cast.
    if (!std::isfinite(number) || std::trunc(number) != number) typeMismatch(path, "an integer", json);
    // -2^63 and 2^63 are exact as doubles; the range is [-2^63, 2^63).
    if (number < -0x1p63 || number >= 0x1p63)
      fail(Kind::dataCorrupted, path, json.dump() + std::string(Texts::outOfIntegerRange));
    value = static_cast<std::int64_t>(number);
    return;
  }
  typeMismatch(path, "an integer", json);
}

// Integers are accepted as well; beyond 2^53 they may be rounded to the nearest double.
void decode(const nlohmann::json& json, CodingPath& path, double& value) {
  if (!json.is_number()) typeMismatch(path, "a number", json);
  value = json.get<double>();
}

void decode(const nlohmann::json& json, CodingPath& path, Date& value) {
  // A number is taken as seconds since 1970 and a string as RFC 3339 text. Encoding writes text
  // only, so a date read as a number is not written back as one.
  if (json.is_number()) {
    value = Date{json.get<double>()};
    return;
  }
  if (!json.is_string()) typeMismatch(path, "a date", json);
  const auto& text = json.get_ref<const std::string&>();
  auto parsed = TandryJSON::parseDate(text);
  if (!parsed) fail(Kind::dataCorrupted, path, std::string(Texts::notRFC3339) + text);
  value = *parsed;
}

void decode(const nlohmann::json& json, CodingPath& path, JSONValue& value) {
  auto converted = JSONValue::from(json);
  if (!converted) fail(Kind::dataCorrupted, path, converted.error().message);
  value = std::move(*converted);
}

// Checks a field that may hold only one value. The error names the key and the expected value but
// not the one found.
void constant(const std::string& value, std::string_view expected, const char* key, CodingPath& path) {
  if (value != expected)
    throw DecodingError(Kind::dataCorrupted, keyPath(path, key), key + std::string(Texts::isNot) + quoted(expected));
}

void constant(const std::optional<std::string>& value, std::string_view expected, const char* key, CodingPath& path) {
  // An absent optional passes; only a value that is present must match.
  if (value) constant(*value, expected, key, path);
}

void constant(bool value, bool expected, const char* key, CodingPath& path) {
  if (value != expected)
    throw DecodingError(Kind::dataCorrupted, keyPath(path, key),
                        key + std::string(expected ? Texts::isNotTrue : Texts::isNotFalse));
}

void constant(const std::optional<bool>& value, bool expected, const char* key, CodingPath& path) {
  if (value) constant(*value, expected, key, path);
}

nlohmann::json encode(const std::string& value) { return value; }
nlohmann::json encode(bool value) { return value; }
nlohmann::json encode(std::int64_t value) { return value; }
nlohmann::json encode(double value) {
  if (!std::isfinite(value)) throw TandryJSON::DecodingFailure("a number that is not finite cannot be written as JSON");
  // Whole numbers are written as integers, so 2.0 becomes 2. The range test keeps the cast
  // defined, and -0.0 stays a double because an integer would lose its sign.
  if (std::trunc(value) == value && value >= -0x1p63 && value < 0x1p63 && !(value == 0 && std::signbit(value)))
    return static_cast<std::int64_t>(value);
  return value;
}
nlohmann::json encode(Date value) { return TandryJSON::formatDate(value); }

nlohmann::json encode(const JSONValue& value) {
  auto json = value.json();
  if (!json) throw TandryJSON::DecodingFailure(json.error().message);
  return std::move(*json);
}

std::size_t hashValue(const std::string& value) { return std::hash<std::string>{}(value); }
std::size_t hashValue(bool value) { return value ? 1 : 0; }
std::size_t hashValue(std::int64_t value) { return std::hash<std::int64_t>{}(value); }
// -0.0 and +0.0 are one instant.
// -0.0 and +0.0 are one number.
std::size_t hashValue(double value) { return std::hash<double>{}(value + 0.0); }
// Adding 0.0 turns -0.0 into +0.0, so dates that compare equal get the same hash.
std::size_t hashValue(Date value) { return std::hash<double>{}(value.secondsSince1970 + 0.0); }
std::size_t hashValue(const JSONValue& value) { return value.hash(); }

}  // namespace Tandry::Coding
