#pragma once
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "VezuveVor/base/EntityID.hpp"

// Evaluates an expression that gives std::expected<T, std::string>; returns its error from the
// enclosing function, otherwise declares `name` with its value.
#define VEZUVEVOR_CONCAT_(a, b) a##b
#define VEZUVEVOR_CONCAT(a, b) VEZUVEVOR_CONCAT_(a, b)
#define VEZUVEVOR_TRY(name, expression)                                                                             \
  auto VEZUVEVOR_CONCAT(name, _result) = (expression);                                                              \
  if (!VEZUVEVOR_CONCAT(name, _result)) return std::unexpected(std::move(VEZUVEVOR_CONCAT(name, _result).error())); \
  auto name = std::move(*VEZUVEVOR_CONCAT(name, _result))

namespace VezuveVor {

// Reading JSON documents: parsing with a nesting limit, and typed reads of object members
// that tell integers from doubles, refuse integers outside the target type, and describe a
// failure by the key path concerned ("sources[2].kind: unknown case \"x\"").
namespace JsonReader {

using Json = nlohmann::json;
template <class T>
using Read = std::expected<T, std::string>;

inline constexpr int defaultDepthLimit = 256;

// Parses UTF-8 bytes; fails on malformed JSON or nesting deeper than `depthLimit`.
Read<Json> parse(std::string_view bytes, int depthLimit = defaultDepthLimit);
// The error of bytes the parser refused: nesting deeper than the limit anywhere, or not JSON.
std::string parseFailure(std::string_view bytes, int depthLimit, bool tooDeep);

// `key: problem`
std::string at(std::string_view key, std::string_view problem);
// Prefixes a nested error with its key ("key." or "key[3]." before the inner path).
std::string within(std::string_view key, const std::string& error);
std::string within(std::string_view key, std::size_t index, const std::string& error);

// Fails unless the value is an object.
Read<const Json*> object(const Json& json);

// The member, or nullptr when it is missing or null.
const Json* member(const Json& object, std::string_view key);

// Values (not members).
Read<std::int64_t> int64Value(const Json& value);
Read<double> doubleValue(const Json& value);

Read<std::string> string(const Json& object, std::string_view key);
Read<std::optional<std::string>> optionalString(const Json& object, std::string_view key);
Read<bool> boolean(const Json& object, std::string_view key);
Read<std::optional<bool>> optionalBoolean(const Json& object, std::string_view key);
Read<std::int64_t> int64(const Json& object, std::string_view key);
Read<std::optional<std::int64_t>> optionalInt64(const Json& object, std::string_view key);
Read<int> int32(const Json& object, std::string_view key);
Read<std::optional<int>> optionalInt32(const Json& object, std::string_view key);
Read<double> number(const Json& object, std::string_view key);
Read<std::optional<double>> optionalNumber(const Json& object, std::string_view key);
Read<EntityID> id(const Json& object, std::string_view key);
Read<std::optional<EntityID>> optionalId(const Json& object, std::string_view key);
Read<std::vector<std::string>> strings(const Json& object, std::string_view key);
Read<std::optional<std::vector<std::string>>> optionalStrings(const Json& object, std::string_view key);

// An enumeration written as its case name; `parse` gives no case for an unknown text.
template <class E>
Read<E> enumeration(const Json& object, std::string_view key, std::optional<E> (*parse)(std::string_view)) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::unexpected(at(key, "missing"));
  if (!value->is_string()) return std::unexpected(at(key, "expected a string"));
  const auto& text = value->get_ref<const std::string&>();
  if (auto parsed = parse(text)) return *parsed;
  return std::unexpected(at(key, "unknown case \"" + text + "\""));
}

template <class E>
Read<std::vector<E>> enumerations(const Json& object, std::string_view key,
                                  std::optional<E> (*parse)(std::string_view)) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::unexpected(at(key, "missing"));
  if (!value->is_array()) return std::unexpected(at(key, "expected an array"));
  std::vector<E> result;
  result.reserve(value->size());
  for (std::size_t i = 0; i < value->size(); ++i) {
    const Json& element = (*value)[i];
    if (!element.is_string()) return std::unexpected(within(key, i, "expected a string"));
    auto parsed = parse(element.get_ref<const std::string&>());
    if (!parsed) {
      return std::unexpected(within(key, i, "unknown case \"" + element.get<std::string>() + "\""));
    }
    result.push_back(*parsed);
  }
  return result;
}

// A nested record read by T::fromJson.
template <class T>
Read<T> record(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::unexpected(at(key, "missing"));
  auto read = T::fromJson(*value);
  if (!read) return std::unexpected(within(key, read.error()));
  return std::move(*read);
}

template <class T>
Read<std::optional<T>> optionalRecord(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::optional<T>{};
  auto read = T::fromJson(*value);
  if (!read) return std::unexpected(within(key, read.error()));
  return std::optional<T>{std::move(*read)};
}

// An array of records read by T::fromJson.
template <class T>
Read<std::vector<T>> records(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::unexpected(at(key, "missing"));
  if (!value->is_array()) return std::unexpected(at(key, "expected an array"));
  std::vector<T> result;
  result.reserve(value->size());
  for (std::size_t i = 0; i < value->size(); ++i) {
    auto read = T::fromJson((*value)[i]);
    if (!read) return std::unexpected(within(key, i, read.error()));
    result.push_back(std::move(*read));
  }
  return result;
}

// Writing helpers: arrays of records and of enumeration names.
template <class T>
Json array(const std::vector<T>& list) {
  Json result = Json::array();
  auto& elements = result.get_ref<Json::array_t&>();
  elements.reserve(list.size());
  for (const auto& element : list) elements.push_back(element.toJson());
  return result;
}

template <class E>
Json names(const std::vector<E>& list) {
  Json result = Json::array();
  for (const auto& element : list) result.push_back(std::string(toString(element)));
  return result;
}

}  // namespace JsonReader
}  // namespace VezuveVor
