#pragma once

#include <string_view>
#include <tuple>

namespace Tandro {

// One member of a record as the coders see it: its name in the program (camelCase) and where it
// lives. A record lists its members in `static auto wireFields()`, a tuple of these; the shared
// encoder writes the name in snake_case and the shared decoder matches snake_case keys to it.
template <class C, class M>
struct WireField {
  std::string_view name;
  M C::*member;
};

template <class C, class M>
constexpr WireField<C, M> wireField(std::string_view name, M C::*member) {
  return {name, member};
}

template <class T>
concept WireRecord = requires {
  T::wireFields();
};

}  // namespace Tandro
