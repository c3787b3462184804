#pragma once

#include "Tandry/Text/JSONError.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Tandry {

// A free-form JSON value: user records, event properties, realtime payloads, error bodies.
// Every number is a double (integers included); a whole number read from a document that fits 64
// unsigned bits also keeps its exact value (`unsignedValue`), so positions past 2^53 compare exactly
// where a reader asks. Objects have no order of their own.
class JSONValue {
 public:
  using Array = std::vector<JSONValue>;
  using Object = std::map<std::string, JSONValue>;
  // The cases in their fixed order; the index feeds hashing.
  enum class Kind { null, boolean, number, string, array, object };

  JSONValue() = default;
  static JSONValue null() { return JSONValue(); }
  static JSONValue boolean(bool flag) { return JSONValue(Storage(flag)); }
  static JSONValue number(double value) { return JSONValue(Storage(Number{value, std::nullopt})); }
  // A whole number kept exactly (written back as its digits).
  static JSONValue unsignedNumber(std::uint64_t value) {
    return JSONValue(Storage(Number{static_cast<double>(value), value}));
  }
  static JSONValue string(std::string text) { return JSONValue(Storage(std::move(text))); }
  static JSONValue array(Array items) { return JSONValue(Storage(std::move(items))); }
  static JSONValue object(Object members) { return JSONValue(Storage(std::move(members))); }

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  bool isNull() const { return kind() == Kind::null; }
  // The payload when the value is of that case, else nullptr.
  const bool* boolValue() const { return std::get_if<bool>(&storage_); }
  const double* numberValue() const {
    const auto* number = std::get_if<Number>(&storage_);
    return number ? &number->value : nullptr;
  }
  // The exact value of a whole, non-negative number that came as such, else nullptr.
  const std::uint64_t* unsignedValue() const {
    const auto* number = std::get_if<Number>(&storage_);
    return number && number->exact ? &*number->exact : nullptr;
  }
  const std::string* stringValue() const { return std::get_if<std::string>(&storage_); }
  const Array* arrayValue() const { return std::get_if<Array>(&storage_); }
  const Object* objectValue() const { return std::get_if<Object>(&storage_); }
  // The member of an object, or nullptr (also for a value that is no object).
  const JSONValue* member(const std::string& key) const;

  // From a parsed document; refuses numbers that are not finite.
  static std::expected<JSONValue, JSONError> from(const nlohmann::json& json);
  // To a document; refuses numbers that are not finite.
  std::expected<nlohmann::json, JSONError> json() const;

  // Equality as values: numbers as doubles (0.0 equals -0.0), different cases never equal.
  friend bool operator==(const JSONValue& a, const JSONValue& b);
  // Equal values hash alike: +0.0 and -0.0 alike, objects independent of member order.
  std::size_t hash() const;

  // The value converted into a record through the shared coders.
  template <class T>
  std::expected<T, JSONError> decode() const;

 private:
  struct Number {
    double value = 0;
    std::optional<std::uint64_t> exact;
    // As doubles: the exact value only adds to what a reader may ask.
    friend bool operator==(const Number& a, const Number& b) { return a.value == b.value; }
  };
  using Storage = std::variant<std::nullptr_t, bool, Number, std::string, Array, Object>;
  explicit JSONValue(Storage storage) : storage_(std::move(storage)) {}
  Storage storage_ = nullptr;
};

}  // namespace Tandry

template <>
struct std::hash<Tandry::JSONValue> {
  std::size_t operator()(const Tandry::JSONValue& value) const noexcept { return value.hash(); }
};

#include "Tandry/Text/TandryJSON.hpp"

template <class T>
std::expected<T, Tandry::JSONError> Tandry::JSONValue::decode() const {
  auto document = json();
  if (!document) return std::unexpected(document.error());
  return TandryJSON::decodeJSON<T>(*document);
}
