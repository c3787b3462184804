/*
 * Converts request methods to and from their text.
 */
#include "Tandro/TDMethod.hpp"

#include <array>

namespace Tandro {
namespace {
// The order must match the numbers of Value, which index this table. Lookup is case-sensitive, so
// "get" finds nothing.
constexpr std::array<std::string_view, 6> texts{"GET", "POST", "PATCH", "PUT", "DELETE", "QUERY"};
}

std::optional<TDMethod> TDMethod::fromRawValue(std::string_view text) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == text) return TDMethod(static_cast<Value>(i));
  return std::nullopt;
}

std::string_view TDMethod::rawValue() const { return texts[static_cast<std::size_t>(value_)]; }

}  // namespace Tandro
