/*
 * Turns JSON values into the plain text that goes into queries and path segments. A value is first
 * flattened into name and text items, and percent-encoding happens only when the items are joined,
 * so text in the items must not be encoded beforehand. Queries and segments share one encoder and
 * differ in which bytes it keeps.
 */
#include "Tandry/Text/WireText.hpp"

#include "Tandry/Text/TandryJSON.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace Tandry::WireText {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// What a query component may hold literally: the unreserved characters and the sub-delimiters,
// ":", "@", "/" and "?", but not the "&", "=" and "+" that readers of a query split or decode.
bool queryLiteral(unsigned char c) {
  if (unreserved(c)) return true;
  switch (c) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case ',':
    case ';':
    case ':':
    case '@':
    case '/':
    case '?':
      return true;
    default:
      return false;
  }
}

template <class Keep>
std::string percentEncoded(std::string_view text, Keep keep) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // The unsigned cast keeps the shift below from giving a negative index for bytes above 0x7F;
    // 0xC3 becomes "%C3".
    auto c = static_cast<unsigned char>(ch);
    if (keep(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(hexDigits[c >> 4]);
      out.push_back(hexDigits[c & 0xF]);
    }
  }
  return out;
}

}  // namespace

std::string numberText(double value) {
  // Whole numbers below 1e15 print without exponent or fraction, so 3.0 gives "3" and -0.0 gives
  // "0". The rest, such as 0.5, get the shortest text that reads back as the same double.
  if (std::isfinite(value) && std::round(value) == value && std::fabs(value) < 1e15) {
    // In range of a 64-bit integer: checked just above.
    return std::to_string(static_cast<std::int64_t>(value));
  }
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string textForm(const JSONValue& value) {
  switch (value.kind()) {
    case JSONValue::Kind::boolean:
      return *value.boolValue() ? "true" : "false";
    case JSONValue::Kind::number:
      return numberText(*value.numberValue());
    case JSONValue::Kind::string:
      return *value.stringValue();
    case JSONValue::Kind::null:
      return "";
    case JSONValue::Kind::array:
    case JSONValue::Kind::object: {
      auto json = value.json();
      // A value that can't be turned into JSON or encoded gives empty text, the same result as
      // null, so callers can't tell them apart.
      if (!json) return "";
      auto text = TandryJSON::encode(*json);
      return text ? *text : "";
    }
  }
  return "";
}

// Arrays repeat the name once per element, at any depth: [1, [2, null]] under "a" adds a=1 and
// a=2. Nulls and empty arrays add nothing, whereas an empty string still adds an item.
void appendQueryItems(std::vector<QueryItem>& items, const std::string& name, const JSONValue& value) {
  if (const auto* list = value.arrayValue()) {
    for (const auto& element : *list) appendQueryItems(items, name, element);
    return;
  }
  if (value.isNull()) return;
  items.push_back({name, textForm(value)});
}

std::string percentEncodedQueryComponent(std::string_view text) { return percentEncoded(text, queryLiteral); }

// Stricter than the query form: "/" and "?" are encoded as well, so the text stays within one path
// segment.
std::string percentEncodedSegment(std::string_view text) { return percentEncoded(text, unreserved); }

std::string encodedQuery(const std::vector<QueryItem>& items) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out.push_back('&');
    out += percentEncodedQueryComponent(item.name);
    // An item without a value is written as its bare name; one with an empty value keeps the "=".
    if (!item.hasValue) continue;
    out.push_back('=');
    out += percentEncodedQueryComponent(item.value);
  }
  return out;
}

}  // namespace Tandry::WireText
