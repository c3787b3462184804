#pragma once

#include "Tandry/Coding/CodingPath.hpp"
#include "Tandry/Coding/DecodingError.hpp"
#include "Tandry/Text/Date.hpp"
#include "Tandry/Text/JSONValue.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What generated records are read, written and hashed with. Every value type has three
// overloads found by argument-dependent lookup: decode(json, path, value) throwing DecodingError,
// encode(value) giving the JSON, and hashValue(value). The generator writes them for records,
// open enumerations and unions; this header has them for the member types.
namespace Tandry::Coding {

// A type the generator wrote (it declares CodingTag).
template <class T>
concept Generated = requires {
  typename T::CodingTag;
};

[[noreturn]] void fail(DecodingError::Kind kind, const CodingPath& path, std::string text);
[[noreturn]] void typeMismatch(const CodingPath& path, std::string_view expected, const nlohmann::json& found);
[[noreturn]] void noneOfItsForms(const CodingPath& path, std::string_view unionName);
[[noreturn]] void missingKey(const CodingPath& path, const char* key);

// The document as an object of a record (null is a missing value, anything else a mismatch).
const nlohmann::json& objectOf(const nlohmann::json& json, const CodingPath& path);
// A bare JSON string, as open enumerations are written.
const std::string& stringOf(const nlohmann::json& json, const CodingPath& path);

void decode(const nlohmann::json& json, CodingPath& path, std::string& value);
void decode(const nlohmann::json& json, CodingPath& path, bool& value);
// Whole numbers in range: integers as parsed, never a fraction; too large is data corrupted.
void decode(const nlohmann::json& json, CodingPath& path, std::int64_t& value);
// Any finite number, whole or not.
void decode(const nlohmann::json& json, CodingPath& path, double& value);
void decode(const nlohmann::json& json, CodingPath& path, Date& value);
void decode(const nlohmann::json& json, CodingPath& path, JSONValue& value);

template <class T>
void decode(const nlohmann::json& json, CodingPath& path, std::vector<T>& value);
template <class T>
void decode(const nlohmann::json& json, CodingPath& path, std::map<std::string, T>& value);

template <class T>
void decode(const nlohmann::json& json, CodingPath& path, std::vector<T>& value) {
  if (json.is_null()) fail(DecodingError::Kind::valueMissing, path, "expected an array, found null");
  if (!json.is_array()) typeMismatch(path, "an array", json);
  value.clear();
  value.reserve(json.size());
  for (std::size_t index = 0; index < json.size(); ++index) {
    PathScope scope(path, index);
    T element{};
    decode(json[index], path, element);
    value.push_back(std::move(element));
  }
}

template <class T>
void decode(const nlohmann::json& json, CodingPath& path, std::map<std::string, T>& value) {
  if (json.is_null()) fail(DecodingError::Kind::valueMissing, path, "expected an object, found null");
  if (!json.is_object()) typeMismatch(path, "an object", json);
  value.clear();
  for (const auto& [key, element] : json.items()) {
    PathScope scope(path, key);
    T item{};
    decode(element, path, item);
    value.emplace(key, std::move(item));
  }
}

// Members by presence: required (present, not null), optional (missing or null is absent),
// nullable (present; null is absent).
template <class T>
void required(const nlohmann::json& object, const char* key, CodingPath& path, T& value) {
  auto found = object.find(key);
  if (found == object.end()) missingKey(path, key);
  PathScope scope(path, key);
  decode(*found, path, value);
}
template <class T>
void optional(const nlohmann::json& object, const char* key, CodingPath& path, std::optional<T>& value) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    value.reset();
    return;
  }
  PathScope scope(path, key);
  T read{};
  decode(*found, path, read);
  value = std::move(read);
}
template <class T>
void nullable(const nlohmann::json& object, const char* key, CodingPath& path, std::optional<T>& value) {
  if (!object.contains(key)) missingKey(path, key);
  optional(object, key, path, value);
}

// Constants, compared as soon as they are read.
void constant(const std::string& value, std::string_view expected, const char* key, CodingPath& path);
void constant(const std::optional<std::string>& value, std::string_view expected, const char* key, CodingPath& path);
void constant(bool value, bool expected, const char* key, CodingPath& path);
void constant(const std::optional<bool>& value, bool expected, const char* key, CodingPath& path);

// One form of a union read afresh from the whole value; false when it does not decode.
template <class T>
bool attempt(const nlohmann::json& json, CodingPath& path, T& form) {
  try {
    decode(json, path, form);
    return true;
  } catch (const DecodingError&) {
    return false;
  }
}

nlohmann::json encode(const std::string& value);
nlohmann::json encode(bool value);
nlohmann::json encode(std::int64_t value);
// A whole number in the integer range is written without a fraction (1700000000000, not
// 1700000000000.0); throws TandryJSON::DecodingFailure for a number that is not finite.
nlohmann::json encode(double value);
nlohmann::json encode(Date value);
// Throws TandryJSON::DecodingFailure for a number that is not finite, which JSON cannot carry.
nlohmann::json encode(const JSONValue& value);
template <class T>
nlohmann::json encode(const std::vector<T>& value);
template <class T>
nlohmann::json encode(const std::map<std::string, T>& value);

template <class T>
nlohmann::json encode(const std::vector<T>& value) {
  auto json = nlohmann::json::array();
  for (const auto& element : value) json.push_back(encode(element));
  return json;
}
template <class T>
nlohmann::json encode(const std::map<std::string, T>& value) {
  auto json = nlohmann::json::object();
  for (const auto& [key, element] : value) json[key] = encode(element);
  return json;
}

// A value's JSON through whichever encode its type has (the member types' here, a generated
// type's beside it).
template <class T>
nlohmann::json write(const T& value) {
  return encode(value);
}

std::size_t hashValue(const std::string& value);
std::size_t hashValue(bool value);
std::size_t hashValue(std::int64_t value);
std::size_t hashValue(double value);
std::size_t hashValue(Date value);
std::size_t hashValue(const JSONValue& value);
template <class T>
std::size_t hashValue(const std::vector<T>& value);
template <class T>
std::size_t hashValue(const std::map<std::string, T>& value);
template <class T>
std::size_t hashValue(const std::optional<T>& value);

// Feeds values in order; equal sequences give equal hashes.
class Hasher {
 public:
  template <class T>
  Hasher& operator()(const T& value) {
    mix(hashValue(value));
    return *this;
  }
  void mix(std::size_t value) { state_ ^= value + 0x9e3779b97f4a7c15ULL + (state_ << 6) + (state_ >> 2); }
  std::size_t value() const { return state_; }

 private:
  std::size_t state_ = 0;
};

template <class T>
std::size_t hashValue(const std::vector<T>& value) {
  Hasher hasher;
  hasher.mix(value.size());
  for (const auto& element : value) hasher(element);
  return hasher.value();
}
// Entries independently of their order: a sum of each entry's own hash.
template <class T>
std::size_t hashValue(const std::map<std::string, T>& value) {
  std::size_t sum = value.size();
  for (const auto& [key, element] : value) {
    Hasher entry;
    entry(key)(element);
    sum += entry.value();
  }
  return sum;
}
template <class T>
std::size_t hashValue(const std::optional<T>& value) {
  Hasher hasher;
  hasher.mix(value ? 1 : 0);
  if (value) hasher(*value);
  return hasher.value();
}

// The hash functor of generated types, for unordered containers and std::hash.
struct Hash {
  template <class T>
  std::size_t operator()(const T& value) const {
    return hashValue(value);
  }
};

// nlohmann's entry points for a generated type T: a fresh path, failures as DecodingError.
template <class T>
void fromJSON(const nlohmann::json& json, T& value) {
  CodingPath path;
  T read{};
  decode(json, path, read);
  value = std::move(read);
}

}  // namespace Tandry::Coding

// A list of generated values read as a whole document keeps the positions in its failures
// ("[1].use"), as lists inside records do.
template <Tandry::Coding::Generated T>
struct nlohmann::adl_serializer<std::vector<T>, void> {
  static void to_json(json& json, const std::vector<T>& value) { json = Tandry::Coding::write(value); }
  static void from_json(const json& json, std::vector<T>& value) { Tandry::Coding::fromJSON(json, value); }
};
