#include "JsonText.hpp"

namespace Producer::json {

std::optional<Value> parse(std::string_view text) {
  // The parser tells the depth of each array or object as it opens (the outermost is 0); past
  // the limit nothing more is kept and the whole text is refused.
  bool tooDeep = false;
  const auto limit = [&](int depth, Value::parse_event_t event, Value&) {
    if ((event == Value::parse_event_t::object_start || event == Value::parse_event_t::array_start) &&
        depth >= maxDepth)
      tooDeep = true;
    return !tooDeep;
  };
  Value value = Value::parse(text.begin(), text.end(), limit, false);
  if (tooDeep || value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<std::string> compact(const Value& value) {
  try {
    return value.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::optional<QString> text(const Value& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return qstring(it->get_ref<const std::string&>());
}

}  // namespace Producer::json
