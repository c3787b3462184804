/*
 * Turns a JSON object into query items, from a request's typed query or from JSON text. Anything
 * that is not an object, or fails to encode or parse, gives an empty list.
 */
#include "Tandro/TDRequest.hpp"

#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/WireText.hpp"

#include <cmath>

namespace Tandro {
namespace {

// Below 2^53, so a double holds each whole number under this limit exactly.
constexpr double integerTextLimit = 9.007e15;

// Null, objects and nested arrays have no text, and the callers leave such items out.
std::optional<std::string> itemText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    auto whole = value.get<std::int64_t>();
    if (whole > -9007000000000000 && whole < 9007000000000000) return std::to_string(whole);
  }
  if (value.is_number()) {
    double number = value.get<double>();
    // Whole doubles lose their fraction mark: 3.0 gives "3", while 2.5 goes on to numberText.
    // Unsigned integers also pass through here.
    if (std::isfinite(number) && std::round(number) == number && std::fabs(number) < integerTextLimit)
      return std::to_string(static_cast<std::int64_t>(number));
    return Tandry::WireText::numberText(number);
  }
  return std::nullopt;
}

std::vector<Tandry::QueryItem> itemsOf(const nlohmann::json& json) {
  std::vector<Tandry::QueryItem> items;
  if (!json.is_object()) return items;
  // nlohmann keeps members in ascending order of name.
  for (const auto& [name, value] : json.items()) {
    if (value.is_array()) {
      // An array repeats its name for each element with a text: {"id": [1, null, 2]} gives id=1
      // and id=2.
      for (const auto& element : value)
        if (auto text = itemText(element)) items.push_back({name, *text});
    } else if (auto text = itemText(value)) {
      items.push_back({name, *text});
    }
  }
  return items;
}

}  // namespace

std::vector<Tandry::QueryItem> TDRequest::queryItems() const {
  if (!query) return {};
  auto json = query->wireEncode(JSONEncoder::plain());
  if (!json) return {};
  return itemsOf(*json);
}

std::vector<Tandry::QueryItem> TDRequest::queryItems(std::string_view json) {
  auto parsed = Tandry::TandryJSON::parse(json);
  if (!parsed) return {};
  return itemsOf(*parsed);
}

}  // namespace Tandro
