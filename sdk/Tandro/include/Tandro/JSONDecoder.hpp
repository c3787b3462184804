#pragma once

#include "Tandro/AnyCodableValue.hpp"
#include "Tandro/JSONEncoder.hpp"
#include "Tandro/KeyConversion.hpp"
#include "Tandro/Nullable.hpp"
#include "Tandro/WireField.hpp"
#include "Tandry/Text/Date.hpp"
#include "Tandry/Text/JSONError.hpp"
#include "Tandry/Text/JSONValue.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <nlohmann/json.hpp>

#include <concepts>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Tandro {

class JSONDecoder;

template <class T>
struct IsNullable : std::false_type {};
template <class T>
struct IsNullable<Nullable<T>> : std::true_type {};

// A type that reads itself (generated enumerations).
template <class T>
concept WireDecodable = requires(const nlohmann::json& json, const JSONDecoder& decoder) {
  { T::wireDecode(json, decoder) } -> std::same_as<std::expected<T, Tandry::JSONError>>;
};

// Reads JSON into values. Records match their members by name after the keys are converted from
// snake_case (a key spelled exactly as the member wins over one that converts to it); free-form
// values keep their keys. A missing optional member, or null, reads as absent.
class JSONDecoder {
 public:
  // The backend's answers: snake_case keys, RFC 3339 dates (fractions of seconds accepted).
  static const JSONDecoder& tandryDefault();
  // Keys as they are.
  static const JSONDecoder& plain();

  bool convertKeys = true;

  template <class T>
  std::expected<T, Tandry::JSONError> decode(std::string_view bytes) const {
    auto json = Tandry::TandryJSON::parse(bytes);
    if (!json) return std::unexpected(json.error());
    return value<T>(*json);
  }
  template <class T>
  std::expected<T, Tandry::JSONError> value(const nlohmann::json& json) const {
    T out{};
    auto read = into(json, out, "$");
    if (!read) return std::unexpected(read.error());
    return out;
  }

  template <class T>
  std::expected<void, Tandry::JSONError> into(const nlohmann::json& json, T& out, const std::string& path) const;

  static Tandry::JSONError mismatch(const std::string& path, std::string_view expected);
  static Tandry::JSONError missing(const std::string& path);
  static std::expected<AnyCodableValue, Tandry::JSONError> anyValue(const nlohmann::json& json,
                                                                    const std::string& path);

 private:
  // The object's members by the names they match: converted keys first, exact spellings over them.
  std::map<std::string, const nlohmann::json*> members(const nlohmann::json& object) const;
};

template <class T>
std::expected<void, Tandry::JSONError> JSONDecoder::into(const nlohmann::json& json, T& out,
                                                         const std::string& path) const {
  using V = std::remove_cvref_t<T>;
  if constexpr (WireDecodable<V>) {
    auto read = V::wireDecode(json, *this);
    if (!read) return std::unexpected(Tandry::JSONError{path + ": " + read.error().message});
    out = std::move(*read);
  } else if constexpr (std::same_as<V, bool>) {
    if (!json.is_boolean()) return std::unexpected(mismatch(path, "a boolean"));
    out = json.get<bool>();
  } else if constexpr (std::integral<V>) {
    auto number = Tandry::TandryJSON::integer<V>(json);
    if (!number) return std::unexpected(mismatch(path, "a whole number in range"));
    out = *number;
  } else if constexpr (std::floating_point<V>) {
    if (!json.is_number()) return std::unexpected(mismatch(path, "a number"));
    out = json.get<V>();
  } else if constexpr (std::same_as<V, std::string>) {
    if (!json.is_string()) return std::unexpected(mismatch(path, "a string"));
    out = json.get<std::string>();
  } else if constexpr (std::same_as<V, Tandry::Date>) {
    if (!json.is_string()) return std::unexpected(mismatch(path, "an ISO 8601 date"));
    auto date = Tandry::TandryJSON::parseDate(json.get_ref<const std::string&>());
    if (!date) return std::unexpected(mismatch(path, "an ISO 8601 date"));
    out = *date;
  } else if constexpr (IsOptional<V>::value) {
    if (json.is_null()) {
      out.reset();
    } else {
      typename V::value_type inner{};
      auto read = into(json, inner, path);
      if (!read) return read;
      out = std::move(inner);
    }
  } else if constexpr (IsNullable<V>::value) {
    if (json.is_null()) {
      out = V::null();
    } else {
      std::remove_cvref_t<decltype(*out.wrapped())> inner{};
      auto read = into(json, inner, path);
      if (!read) return read;
      out = V::value(std::move(inner));
    }
  } else if constexpr (std::same_as<V, AnyCodableValue>) {
    auto read = anyValue(json, path);
    if (!read) return std::unexpected(read.error());
    out = std::move(*read);
  } else if constexpr (std::same_as<V, Tandry::JSONValue>) {
    auto read = Tandry::JSONValue::from(json);
    if (!read) return std::unexpected(Tandry::JSONError{path + ": " + read.error().message});
    out = std::move(*read);
  } else if constexpr (std::same_as<V, nlohmann::json>) {
    out = json;
  } else if constexpr (requires {
                         typename V::mapped_type;
                         typename V::key_type;
                       }) {
    if (!json.is_object()) return std::unexpected(mismatch(path, "an object"));
    out.clear();
    for (const auto& [name, item] : json.items()) {
      typename V::mapped_type inner{};
      auto read = into(item, inner, path + "." + name);
      if (!read) return read;
      out.emplace(name, std::move(inner));
    }
  } else if constexpr (requires { out.push_back(std::declval<typename V::value_type>()); }) {
    if (!json.is_array()) return std::unexpected(mismatch(path, "an array"));
    out.clear();
    std::size_t index = 0;
    for (const auto& item : json) {
      typename V::value_type inner{};
      auto read = into(item, inner, path + "[" + std::to_string(index++) + "]");
      if (!read) return read;
      out.push_back(std::move(inner));
    }
  } else if constexpr (WireRecord<V>) {
    if (!json.is_object()) return std::unexpected(mismatch(path, "an object"));
    const auto found = members(json);
    std::expected<void, Tandry::JSONError> outcome;
    std::apply(
        [&](const auto&... fields) {
          (
              [&](const auto& field) {
                if (!outcome) return;
                auto& slot = out.*(field.member);
                using M = std::remove_cvref_t<decltype(slot)>;
                const std::string at = path + "." + std::string(field.name);
                auto hit = found.find(std::string(field.name));
                if (hit == found.end()) {
                  if constexpr (IsOptional<M>::value)
                    slot.reset();
                  else
                    outcome = std::unexpected(missing(at));
                  return;
                }
                outcome = into(*hit->second, slot, at);
              }(fields),
              ...);
        },
        V::wireFields());
    if (!outcome) return outcome;
  } else {
    auto read = Tandry::TandryJSON::decodeJSON<V>(json);
    if (!read) return std::unexpected(Tandry::JSONError{path + ": " + read.error().message});
    out = std::move(*read);
  }
  return {};
}

}  // namespace Tandro
