#pragma once
#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace VezuveVor {

// The identifier of every element of an episode. Read identifiers are taken verbatim;
// only `make` promises the form: prefix, "_", 12 characters of a 32-letter alphabet.
struct EntityID {
  std::string value;

  // A new identifier with the given prefix character, drawn from the system's secure source.
  static EntityID make(char prefix);

  // True when the identifier can stand as (part of) one file name: not empty, no "/", no NUL,
  // not "." or "..", no leading ".". Checked wherever an identifier becomes a file name.
  bool isUsableAsName() const;

  auto operator<=>(const EntityID&) const = default;
  bool operator==(const EntityID&) const = default;
};

// The same check for any text that becomes one file name segment.
bool isUsableAsName(std::string_view name);

}  // namespace VezuveVor

template <>
struct std::hash<VezuveVor::EntityID> {
  std::size_t operator()(const VezuveVor::EntityID& id) const noexcept { return std::hash<std::string>{}(id.value); }
};
