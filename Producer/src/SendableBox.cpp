/*
 * Flattens a JSON-RPC result into a map of simple typed values, and normalises message ids. Nested
 * members are only marked as present, while a top-level array is kept whole as bytes.
 */
#include "Producer/SendableBox.hpp"

#include "JsonText.hpp"

#include <limits>

namespace Producer {

namespace {

std::optional<qint64> integerOf(const nlohmann::ordered_json& v) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    // Values up to 9223372036854775807 fit; one more would turn negative in the cast, so wrap()
    // only marks such a member as present.
    if (u > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
    return qint64(u);
  }
  if (v.is_number_integer()) return v.get<qint64>();
  return std::nullopt;
}

}  // namespace

// Anything but an object or array gives an empty map. Null members are skipped, so they look the
// same as absent ones.
SendableBox::Map SendableBox::wrap(const std::optional<nlohmann::ordered_json>& value) {
  Map map;
  if (!value) return map;
  if (value->is_array()) {
    if (auto text = json::compact(*value)) map.emplace(QStringLiteral("array"), data(QByteArray::fromStdString(*text)));
    return map;
  }
  if (!value->is_object()) return map;
  for (auto it = value->begin(); it != value->end(); ++it) {
    const auto& member = it.value();
    QString key = json::qstring(it.key());
    if (member.is_boolean())
      map.insert_or_assign(key, boolean(member.get<bool>()));
    else if (member.is_string())
      map.insert_or_assign(key, string(json::qstring(member.get_ref<const std::string&>())));
    else if (auto n = integerOf(member))
      map.insert_or_assign(key, integer(*n));
    else if (member.is_null())
      continue;
    else
      map.insert_or_assign(key, present());
  }
  return map;
}

// Integers in range and strings are kept; a missing id or any other value becomes 0.
nlohmann::ordered_json SendableBox::id(const std::optional<nlohmann::ordered_json>& value) {
  if (value) {
    if (auto n = integerOf(*value)) return *n;
    if (value->is_string()) return *value;
  }
  return 0;
}

}  // namespace Producer
