#pragma once

#include "Tandry/Text/JSONValue.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Tandry {

struct QueryItem {
  std::string name;
  std::string value;
  // An item written as its name alone ("?flag"), without "=".
  bool hasValue = true;

  friend bool operator==(const QueryItem&, const QueryItem&) = default;
};

// How values become header values, query items and form bodies, the same way in every library.
namespace WireText {

// Flags as true/false; whole numbers below 1e15 as decimal digits (-0.0 as 0); other numbers as
// the shortest text that reads back as the same double; strings as they are; null as nothing;
// lists and objects as compact JSON.
std::string textForm(const JSONValue& value);
std::string numberText(double value);
// Lists repeat the name (nested lists flattened), null adds nothing, anything else one item.
void appendQueryItems(std::vector<QueryItem>& items, const std::string& name, const JSONValue& value);
// name=value pairs joined by "&", percent-encoded as URL query components, "+" as %2B.
std::string encodedQuery(const std::vector<QueryItem>& items);
std::string percentEncodedQueryComponent(std::string_view text);
// Every byte outside the unreserved set as %XX (upper-case hex).
std::string percentEncodedSegment(std::string_view text);

}  // namespace WireText
}  // namespace Tandry
