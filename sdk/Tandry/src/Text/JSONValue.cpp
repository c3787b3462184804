#include "Tandry/Text/JSONValue.hpp"

// g++ 12 reports variant members of a moved-from JSONValue as maybe uninitialised (a known false
// positive of its flow analysis at -O2).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <cmath>
#include <functional>

namespace Tandry {

namespace {

void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

}  // namespace

const JSONValue* JSONValue::member(const std::string& key) const {
  const Object* members = objectValue();
  if (!members) return nullptr;
  auto found = members->find(key);
  return found == members->end() ? nullptr : &found->second;
}

std::expected<JSONValue, JSONError> JSONValue::from(const nlohmann::json& json) {
  switch (json.type()) {
    case nlohmann::json::value_t::null:
      return JSONValue();
    case nlohmann::json::value_t::boolean:
      return boolean(json.get<bool>());
    case nlohmann::json::value_t::number_unsigned:
      return unsignedNumber(json.get<std::uint64_t>());
    case nlohmann::json::value_t::number_integer:
      if (auto whole = json.get<std::int64_t>(); whole >= 0) return unsignedNumber(static_cast<std::uint64_t>(whole));
      [[fallthrough]];
    case nlohmann::json::value_t::number_float: {
      double value = json.get<double>();
      if (!std::isfinite(value)) return std::unexpected(JSONError{"a number that is not finite is no JSON value"});
      return number(value);
    }
    case nlohmann::json::value_t::string:
      return string(json.get<std::string>());
    case nlohmann::json::value_t::array: {
      Array items;
      items.reserve(json.size());
      for (const auto& element : json) {
        auto item = from(element);
        if (!item) return item;
        items.push_back(std::move(*item));
      }
      return array(std::move(items));
    }
    case nlohmann::json::value_t::object: {
      Object members;
      for (const auto& [key, element] : json.items()) {
        auto item = from(element);
        if (!item) return item;
        members.emplace(key, std::move(*item));
      }
      return object(std::move(members));
    }
    default:
      return std::unexpected(JSONError{"binary data is no JSON value"});
  }
}

std::expected<nlohmann::json, JSONError> JSONValue::json() const {
  switch (kind()) {
    case Kind::null:
      return nlohmann::json(nullptr);
    case Kind::boolean:
      return nlohmann::json(*boolValue());
    case Kind::number:
      if (!std::isfinite(*numberValue()))
        return std::unexpected(JSONError{"a number that is not finite cannot be written as JSON"});
      if (const auto* exact = unsignedValue()) return nlohmann::json(*exact);
      // Whole numbers are written without a fraction, as 1 rather than 1.0.
      if (double value = *numberValue(); std::trunc(value) == value && std::fabs(value) < 0x1p63)
        return nlohmann::json(static_cast<std::int64_t>(value));
      return nlohmann::json(*numberValue());
    case Kind::string:
      return nlohmann::json(*stringValue());
    case Kind::array: {
      auto result = nlohmann::json::array();
      for (const auto& item : *arrayValue()) {
        auto element = item.json();
        if (!element) return element;
        result.push_back(std::move(*element));
      }
      return result;
    }
    case Kind::object: {
      auto result = nlohmann::json::object();
      for (const auto& [key, item] : *objectValue()) {
        auto element = item.json();
        if (!element) return element;
        result[key] = std::move(*element);
      }
      return result;
    }
  }
  return nlohmann::json(nullptr);
}

bool operator==(const JSONValue& a, const JSONValue& b) {
  // The variant compares payloads of the same case with ==, so 0.0 == -0.0.
  return a.storage_ == b.storage_;
}

std::size_t JSONValue::hash() const {
  std::size_t seed = static_cast<std::size_t>(kind());
  switch (kind()) {
    case Kind::null:
      break;
    case Kind::boolean:
      mix(seed, *boolValue() ? 1 : 0);
      break;
    case Kind::number: {
      double value = *numberValue();
      mix(seed, std::hash<double>{}(value == 0 ? 0.0 : value));
      break;
    }
    case Kind::string:
      mix(seed, std::hash<std::string>{}(*stringValue()));
      break;
    case Kind::array:
      for (const auto& item : *arrayValue()) mix(seed, item.hash());
      break;
    case Kind::object:
      // The members are kept sorted by key, so equal objects feed the same sequence.
      for (const auto& [key, item] : *objectValue()) {
        mix(seed, std::hash<std::string>{}(key));
        mix(seed, item.hash());
      }
      break;
  }
  return seed;
}

}  // namespace Tandry
