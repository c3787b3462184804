#pragma once

#include "Tandro/Chat/Shared.hpp"

#include <Tandry/Text/JSONValue.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

// Hashing of the chat's values: every stored field is fed, so equal values hash alike. A record
// takes part by naming its fields in `members()` (a tuple of references, in declaration order).
namespace Tandro::ChatStorage {

inline void mix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

inline void hashInto(std::size_t& seed, std::string_view text) { mix(seed, std::hash<std::string_view>{}(text)); }
inline void hashInto(std::size_t& seed, const std::string& text) { hashInto(seed, std::string_view(text)); }
inline void hashInto(std::size_t& seed, const Text& text) { hashInto(seed, text.view()); }
inline void hashInto(std::size_t& seed, bool flag) { mix(seed, flag ? 1 : 0); }
inline void hashInto(std::size_t& seed, std::int64_t number) { mix(seed, std::hash<std::int64_t>{}(number)); }
// +0 and -0 are equal, so they hash alike.
inline void hashInto(std::size_t& seed, double number) { mix(seed, std::hash<double>{}(number == 0 ? 0.0 : number)); }
inline void hashInto(std::size_t& seed, const Tandry::JSONValue& value) { mix(seed, value.hash()); }

template <class T>
auto hashInto(std::size_t& seed, const T& record) -> decltype(record.members(), void());
template <class T>
void hashInto(std::size_t& seed, const std::optional<T>& value);
template <class T>
void hashInto(std::size_t& seed, const std::vector<T>& items);
template <class V>
void hashInto(std::size_t& seed, const std::map<std::string, V>& map);
template <class T>
void hashInto(std::size_t& seed, const Shared<T>& value);
template <class T>
void hashInto(std::size_t& seed, const Maybe<T>& value);
template <class T>
void hashInto(std::size_t& seed, const List<T>& items);
template <class... T>
void hashInto(std::size_t& seed, const std::variant<T...>& value);

template <class T>
auto hashInto(std::size_t& seed, const T& record) -> decltype(record.members(), void()) {
  std::apply([&](const auto&... field) { (hashInto(seed, field), ...); }, record.members());
}
template <class T>
void hashInto(std::size_t& seed, const std::optional<T>& value) {
  hashInto(seed, value.has_value());
  if (value) hashInto(seed, *value);
}
template <class T>
void hashInto(std::size_t& seed, const std::vector<T>& items) {
  mix(seed, items.size());
  for (const auto& item : items) hashInto(seed, item);
}
// A std::map visits its keys in sorted order, so its hash does not depend on insertion order.
template <class V>
void hashInto(std::size_t& seed, const std::map<std::string, V>& map) {
  mix(seed, map.size());
  for (const auto& [key, value] : map) {
    hashInto(seed, key);
    hashInto(seed, value);
  }
}
template <class T>
void hashInto(std::size_t& seed, const Shared<T>& value) {
  hashInto(seed, value.get());
}
template <class T>
void hashInto(std::size_t& seed, const Maybe<T>& value) {
  hashInto(seed, value.has_value());
  if (value) hashInto(seed, *value);
}
template <class T>
void hashInto(std::size_t& seed, const List<T>& items) {
  mix(seed, items.size());
  for (const auto& item : items) hashInto(seed, item);
}
template <class... T>
void hashInto(std::size_t& seed, const std::variant<T...>& value) {
  mix(seed, value.index());
  std::visit([&](const auto& payload) { hashInto(seed, payload); }, value);
}

template <class T>
std::size_t hashOf(const T& value) {
  std::size_t seed = 0;
  hashInto(seed, value);
  return seed;
}

}  // namespace Tandro::ChatStorage
