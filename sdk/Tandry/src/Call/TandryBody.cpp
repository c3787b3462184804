/*
 * Turns a JSON object into a form body: each member is flattened into query items by the same
 * WireText functions that TandryCall uses for its query, and the items are then encoded as one
 * string.
 */
#include "Tandry/Call/TandryBody.hpp"

#include "Tandry/Text/WireText.hpp"

namespace Tandry {

std::expected<TandryBody, JSONError> TandryBody::formFrom(const nlohmann::json& json, std::string contentType) {
  // Refusing everything but an object here is what allows objectValue() to be dereferenced below.
  if (!json.is_object())
    return std::unexpected(JSONError{std::string("a form body needs an object, found ") + json.type_name()});
  auto value = JSONValue::from(json);
  if (!value) return std::unexpected(value.error());
  std::vector<QueryItem> items;
  // The object's map is ordered by key bytes: ascending character-code order.
  for (const auto& [key, member] : *value->objectValue()) WireText::appendQueryItems(items, key, member);
  return TandryBody{Kind::form, std::move(contentType), WireText::encodedQuery(items)};
}

}  // namespace Tandry
