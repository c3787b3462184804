#pragma once

#include "Tandry/Text/JSONError.hpp"
#include "Tandry/Text/JSONValue.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <expected>
#include <string>

namespace Tandry {

// A request body: its kind, the "Content-Type" it is sent with, and its bytes.
struct TandryBody {
  enum class Kind { json, form, raw };

  Kind kind = Kind::raw;
  std::string contentType;
  std::string data;

  // The value written by the shared encoder.
  template <class T>
  static std::expected<TandryBody, JSONError> json(const T& value, std::string contentType) {
    auto text = TandryJSON::encode(value);
    if (!text) return std::unexpected(text.error());
    return TandryBody{Kind::json, std::move(contentType), std::move(*text)};
  }
  // The value's members as an encoded query, keys in ascending order; the value must be an object.
  template <class T>
  static std::expected<TandryBody, JSONError> form(const T& value, std::string contentType) {
    auto json = TandryJSON::toJSON(value);
    if (!json) return std::unexpected(json.error());
    return formFrom(*json, std::move(contentType));
  }
  static TandryBody raw(std::string data, std::string contentType) {
    return TandryBody{Kind::raw, std::move(contentType), std::move(data)};
  }

  friend bool operator==(const TandryBody&, const TandryBody&) = default;

 private:
  static std::expected<TandryBody, JSONError> formFrom(const nlohmann::json& json, std::string contentType);
};

}  // namespace Tandry
