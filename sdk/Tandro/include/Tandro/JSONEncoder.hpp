#pragma once

#include "Tandro/AnyCodableValue.hpp"
#include "Tandro/KeyConversion.hpp"
#include "Tandro/Nullable.hpp"
#include "Tandro/WireField.hpp"
#include "Tandry/Text/Date.hpp"
#include "Tandry/Text/JSONError.hpp"
#include "Tandry/Text/JSONValue.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Tandro {

class JSONEncoder;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A type that writes itself (wrappers, generated enumerations).
template <class T>
concept WireEncodable = requires(const T& value, const JSONEncoder& encoder) {
  { value.wireEncode(encoder) } -> std::same_as<std::expected<nlohmann::json, Tandry::JSONError>>;
};

// Writes values as JSON. Records name their members (WireField); free-form values (string-keyed
// maps, AnyCodableValue, JSONValue) keep their keys as they are. An absent optional member is
// left out; Nullable's null is written as null. Keys come out in ascending order.
class JSONEncoder {
 public:
  enum class Keys { asDeclared, snakeCase };
  enum class Dates { iso8601, referenceSeconds };

  // The backend's bodies: snake_case member names, ISO 8601 dates in UTC to whole seconds,
  // compact, "/" escaped as "\/".
  static const JSONEncoder& tandryDefault();
  // Member names as declared and dates as seconds since 2001-01-01T00:00:00Z, slashes bare.
  static const JSONEncoder& plain();

  Keys keys = Keys::snakeCase;
  Dates dates = Dates::iso8601;
  bool escapeSlashes = true;

  template <class T>
  std::expected<nlohmann::json, Tandry::JSONError> tree(const T& value) const;
  template <class T>
  std::expected<std::string, Tandry::JSONError> encode(const T& value) const {
    auto json = tree(value);
    if (!json) return std::unexpected(json.error());
    return text(*json);
  }
  // The text of a written tree, in this encoder's form.
  std::string text(const nlohmann::json& json) const;
  std::string key(std::string_view name) const {
    return keys == Keys::snakeCase ? KeyConversion::toSnakeCase(name) : std::string(name);
  }
  nlohmann::json date(Tandry::Date date) const;

 private:
  template <class T>
  std::expected<void, Tandry::JSONError> member(nlohmann::json& object, std::string_view name, const T& value) const;
  static Tandry::JSONError notFinite();
};

template <class T>
std::expected<nlohmann::json, Tandry::JSONError> JSONEncoder::tree(const T& value) const {
  using V = std::remove_cvref_t<T>;
  if constexpr (WireEncodable<V>) {
    return value.wireEncode(*this);
  } else if constexpr (std::same_as<V, bool>) {
    return nlohmann::json(value);
  } else if constexpr (std::integral<V>) {
    return nlohmann::json(value);
  } else if constexpr (std::floating_point<V>) {
    if (!std::isfinite(value)) return std::unexpected(notFinite());
    return nlohmann::json(static_cast<double>(value));
  } else if constexpr (std::convertible_to<const V&, std::string_view>) {
    return nlohmann::json(std::string(std::string_view(value)));
  } else if constexpr (std::same_as<V, Tandry::Date>) {
    if (!std::isfinite(value.secondsSince1970)) return std::unexpected(notFinite());
    return date(value);
  } else if constexpr (IsOptional<V>::value) {
    if (!value) return nlohmann::json(nullptr);
    return tree(*value);
  } else if constexpr (requires {
                         value.wrapped();
                         value.isNull();
                       }) {
    if (value.isNull()) return nlohmann::json(nullptr);
    return tree(*value.wrapped());
  } else if constexpr (std::same_as<V, AnyCodableValue>) {
    switch (value.kind()) {
      case AnyCodableValue::Kind::string:
        return nlohmann::json(*value.stringValue());
      case AnyCodableValue::Kind::integer:
        return nlohmann::json(*value.intValue());
      case AnyCodableValue::Kind::real:
        return tree(*value.doubleValue());
      case AnyCodableValue::Kind::boolean:
        return nlohmann::json(*value.boolValue());
      case AnyCodableValue::Kind::array:
        return tree(*value.arrayValue());
      case AnyCodableValue::Kind::object:
        return tree(*value.objectValue());
      case AnyCodableValue::Kind::null:
        break;
    }
    return nlohmann::json(nullptr);
  } else if constexpr (std::same_as<V, Tandry::JSONValue>) {
    return value.json();
  } else if constexpr (std::same_as<V, nlohmann::json>) {
    return value;
  } else if constexpr (requires {
                         typename V::mapped_type;
                         typename V::key_type;
                       }) {
    static_assert(std::same_as<typename V::key_type, std::string>, "maps travel with text keys");
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [name, item] : value) {
      auto written = tree(item);
      if (!written) return written;
      object[name] = std::move(*written);
    }
    return object;
  } else if constexpr (requires {
                         value.begin();
                         value.end();
                         typename V::value_type;
                       }) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& item : value) {
      auto written = tree(item);
      if (!written) return written;
      array.push_back(std::move(*written));
    }
    return array;
  } else if constexpr (WireRecord<V>) {
    nlohmann::json object = nlohmann::json::object();
    std::expected<void, Tandry::JSONError> outcome;
    std::apply(
        [&](const auto&... fields) {
          ((outcome ? (void)(outcome = member(object, fields.name, value.*(fields.member))) : (void)0), ...);
        },
        V::wireFields());
    if (!outcome) return std::unexpected(outcome.error());
    return object;
  } else {
    try {
      return nlohmann::json(value);
    } catch (const std::exception& failure) {
      return std::unexpected(Tandry::JSONError{failure.what()});
    }
  }
}

template <class T>
std::expected<void, Tandry::JSONError> JSONEncoder::member(nlohmann::json& object, std::string_view name,
                                                           const T& value) const {
  if constexpr (IsOptional<T>::value) {
    if (!value) return {};
  }
  auto written = tree(value);
  if (!written) return std::unexpected(Tandry::JSONError{std::string(name) + ": " + written.error().message});
  object[key(name)] = std::move(*written);
  return {};
}

}  // namespace Tandro
