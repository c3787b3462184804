#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Tandro {

// A free-form JSON value inside records and error payloads. Integers stay apart from other
// numbers: a number that reads as a signed 64-bit integer is an `int`. Its object keys travel as
// they are, never converted between camelCase and snake_case.
class AnyCodableValue {
 public:
  using Array = std::vector<AnyCodableValue>;
  using Object = std::map<std::string, AnyCodableValue>;
  enum class Kind { string, integer, real, boolean, array, object, null };

  AnyCodableValue() = default;
  static AnyCodableValue string(std::string text) { return AnyCodableValue(Storage(std::move(text))); }
  static AnyCodableValue integer(std::int64_t value) { return AnyCodableValue(Storage(value)); }
  static AnyCodableValue real(double value) { return AnyCodableValue(Storage(value)); }
  static AnyCodableValue boolean(bool flag) { return AnyCodableValue(Storage(flag)); }
  static AnyCodableValue array(Array items) { return AnyCodableValue(Storage(std::move(items))); }
  static AnyCodableValue object(Object members) { return AnyCodableValue(Storage(std::move(members))); }
  static AnyCodableValue null() { return AnyCodableValue(); }

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  const std::string* stringValue() const { return std::get_if<std::string>(&storage_); }
  const std::int64_t* intValue() const { return std::get_if<std::int64_t>(&storage_); }
  const double* doubleValue() const { return std::get_if<double>(&storage_); }
  const bool* boolValue() const { return std::get_if<bool>(&storage_); }
  const Array* arrayValue() const { return std::get_if<Array>(&storage_); }
  const Object* objectValue() const { return std::get_if<Object>(&storage_); }

  // Same case and equal payloads: int 1 is not double 1.0, and NaN equals nothing.
  friend bool operator==(const AnyCodableValue& a, const AnyCodableValue& b) { return a.storage_ == b.storage_; }

 private:
  using Storage = std::variant<std::string, std::int64_t, double, bool, Array, Object, std::monostate>;
  explicit AnyCodableValue(Storage storage) : storage_(std::move(storage)) {}
  Storage storage_ = std::monostate{};
};

}  // namespace Tandro
