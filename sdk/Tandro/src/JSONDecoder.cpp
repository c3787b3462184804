/*
 * Provides two shared decoders, the errors for wrong and missing values, a name lookup over an
 * object's members and a recursive reader for JSON of any shape. Errors carry the path of the
 * value they concern.
 */
#include "Tandro/JSONDecoder.hpp"

#include "Tandro/Texts.hpp"

namespace Tandro {

const JSONDecoder& JSONDecoder::tandryDefault() {
  static const JSONDecoder decoder{true};
  return decoder;
}

const JSONDecoder& JSONDecoder::plain() {
  static const JSONDecoder decoder{false};
  return decoder;
}

Tandry::JSONError JSONDecoder::mismatch(const std::string& path, std::string_view expected) {
  return {std::string(Texts::theValueAt) + path + std::string(Texts::isNot) + std::string(expected)};
}

Tandry::JSONError JSONDecoder::missing(const std::string& path) {
  return {std::string(Texts::theValueAt) + path + std::string(Texts::isMissing)};
}

// The map points into the given object, which must outlive it and stay unchanged.
std::map<std::string, const nlohmann::json*> JSONDecoder::members(const nlohmann::json& object) const {
  std::map<std::string, const nlohmann::json*> found;
  if (convertKeys)
    for (const auto& [name, item] : object.items()) found.emplace(KeyConversion::fromSnakeCase(name), &item);
  // Runs after the converted names and overwrites them, so a name written exactly wins. With
  // "user_id": 1 and "userId": 2, "userId" finds 2, while "user_id" still finds 1.
  for (const auto& [name, item] : object.items()) found[name] = &item;
  return found;
}

std::expected<AnyCodableValue, Tandry::JSONError> JSONDecoder::anyValue(const nlohmann::json& json,
                                                                        const std::string& path) {
  if (json.is_null()) return AnyCodableValue::null();
  if (json.is_boolean()) return AnyCodableValue::boolean(json.get<bool>());
  if (json.is_number()) {
    // Whole numbers that fit 64 signed bits stay integers; the rest become doubles.
    if (auto whole = Tandry::TandryJSON::integer<std::int64_t>(json)) return AnyCodableValue::integer(*whole);
    return AnyCodableValue::real(json.get<double>());
  }
  if (json.is_string()) return AnyCodableValue::string(json.get<std::string>());
  if (json.is_array()) {
    AnyCodableValue::Array items;
    std::size_t index = 0;
    for (const auto& item : json) {
      // The path grows on the way down, so item 2 of "a" is reported as "a[2]". The first failure
      // ends the whole read.
      auto read = anyValue(item, path + "[" + std::to_string(index++) + "]");
      if (!read) return read;
      items.push_back(std::move(*read));
    }
    return AnyCodableValue::array(std::move(items));
  }
  if (json.is_object()) {
    AnyCodableValue::Object members;
    for (const auto& [name, item] : json.items()) {
      auto read = anyValue(item, path + "." + name);
      if (!read) return read;
      members.emplace(name, std::move(*read));
    }
    return AnyCodableValue::object(std::move(members));
  }
  // Reached by nlohmann kinds outside JSON text, such as binary values.
  return std::unexpected(Tandry::JSONError{path + ": " + std::string(Texts::unsupportedJSONValue)});
}

}  // namespace Tandro
