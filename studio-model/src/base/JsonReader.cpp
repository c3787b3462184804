#include "VezuveVor/base/JsonReader.hpp"

#include "base/JsonTreeBuilder.hpp"

namespace VezuveVor::JsonReader {

namespace {

// Whether arrays and objects in the bytes nest no deeper than the limit; asked only of bytes
// the parser refused, so that malformed bytes too deep somewhere keep the nesting error.
bool withinDepth(std::string_view bytes, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : bytes) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > limit) return false;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

std::string parseFailure(std::string_view bytes, int depthLimit, bool tooDeep) {
  if (tooDeep || !withinDepth(bytes, depthLimit)) return "nesting deeper than " + std::to_string(depthLimit);
  return "not JSON";
}

Read<Json> parse(std::string_view bytes, int depthLimit) {
  Json json;
  JsonTreeBuilder builder(json, depthLimit);
  bool parsed = Json::sax_parse(bytes.begin(), bytes.end(), &builder);
  if (!parsed || json.is_discarded()) return std::unexpected(parseFailure(bytes, depthLimit, builder.tooDeep()));
  return json;
}

std::string at(std::string_view key, std::string_view problem) {
  std::string text(key);
  text += ": ";
  text += problem;
  return text;
}

namespace {
// A nested error that begins with its own key path continues after a point.
bool hasPath(const std::string& error) {
  auto colon = error.find(':');
  return colon != std::string::npos && error.find(' ') > colon;
}
}  // namespace

std::string within(std::string_view key, const std::string& error) {
  std::string text(key);
  text += hasPath(error) ? "." : ": ";
  text += error;
  return text;
}

std::string within(std::string_view key, std::size_t index, const std::string& error) {
  std::string text(key);
  text += '[';
  text += std::to_string(index);
  text += ']';
  text += hasPath(error) ? "." : ": ";
  text += error;
  return text;
}

Read<const Json*> object(const Json& json) {
  if (!json.is_object()) return std::unexpected(std::string("expected an object"));
  return &json;
}

const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

Read<std::int64_t> int64Value(const Json& value) {
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(std::string("integer out of range"));
    }
    return static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::unexpected(std::string("expected an integer"));
}

Read<double> doubleValue(const Json& value) {
  if (value.is_number_float()) return value.get<double>();
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  return std::unexpected(std::string("expected a number"));
}

Read<std::string> string(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::unexpected(at(key, "missing"));
  if (!value->is_string()) return std::unexpected(at(key, "expected a string"));
  return value->get<std::string>();
}

Read<std::optional<std::string>> optionalString(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::optional<std::string>{};
  if (!value->is_string()) return std::unexpected(at(key, "expected a string"));
  return std::optional<std::string>{value->get<std::string>()};
}

Read<bool> boolean(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::unexpected(at(key, "missing"));
  if (!value->is_boolean()) return std::unexpected(at(key, "expected true or false"));
  return value->get<bool>();
}

Read<std::optional<bool>> optionalBoolean(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::optional<bool>{};
  if (!value->is_boolean()) return std::unexpected(at(key, "expected true or false"));
  return std::optional<bool>{value->get<bool>()};
}

Read<std::int64_t> int64(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::unexpected(at(key, "missing"));
  auto n = int64Value(*value);
  if (!n) return std::unexpected(at(key, n.error()));
  return *n;
}

Read<std::optional<std::int64_t>> optionalInt64(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::optional<std::int64_t>{};
  auto n = int64Value(*value);
  if (!n) return std::unexpected(at(key, n.error()));
  return std::optional<std::int64_t>{*n};
}

namespace {
Read<int> narrow(std::string_view key, std::int64_t n) {
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
    return std::unexpected(at(key, "integer out of range"));
  }
  return static_cast<int>(n);
}
}  // namespace

Read<int> int32(const Json& object, std::string_view key) {
  VEZUVEVOR_TRY(n, int64(object, key));
  return narrow(key, n);
}

Read<std::optional<int>> optionalInt32(const Json& object, std::string_view key) {
  VEZUVEVOR_TRY(n, optionalInt64(object, key));
  if (!n) return std::optional<int>{};
  VEZUVEVOR_TRY(narrowed, narrow(key, *n));
  return std::optional<int>{narrowed};
}

Read<double> number(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::unexpected(at(key, "missing"));
  auto d = doubleValue(*value);
  if (!d) return std::unexpected(at(key, d.error()));
  return *d;
}

Read<std::optional<double>> optionalNumber(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::optional<double>{};
  auto d = doubleValue(*value);
  if (!d) return std::unexpected(at(key, d.error()));
  return std::optional<double>{*d};
}

Read<EntityID> id(const Json& object, std::string_view key) {
  VEZUVEVOR_TRY(text, string(object, key));
  return EntityID{std::move(text)};
}

Read<std::optional<EntityID>> optionalId(const Json& object, std::string_view key) {
  VEZUVEVOR_TRY(text, optionalString(object, key));
  if (!text) return std::optional<EntityID>{};
  return std::optional<EntityID>{EntityID{std::move(*text)}};
}

Read<std::vector<std::string>> strings(const Json& object, std::string_view key) {
  VEZUVEVOR_TRY(list, optionalStrings(object, key));
  if (!list) return std::unexpected(at(key, "missing"));
  return std::move(*list);
}

Read<std::optional<std::vector<std::string>>> optionalStrings(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::optional<std::vector<std::string>>{};
  if (!value->is_array()) return std::unexpected(at(key, "expected an array"));
  std::vector<std::string> result;
  result.reserve(value->size());
  for (std::size_t i = 0; i < value->size(); ++i) {
    const Json& element = (*value)[i];
    if (!element.is_string()) return std::unexpected(within(key, i, "expected a string"));
    result.push_back(element.get<std::string>());
  }
  return std::optional<std::vector<std::string>>{std::move(result)};
}

}  // namespace VezuveVor::JsonReader
