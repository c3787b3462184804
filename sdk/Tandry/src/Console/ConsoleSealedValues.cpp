/*
 * Remembers plain texts by their sealed form, up to `capacity`, dropping the one added first when
 * full. The map and the insertion order change together under the lock of `state_`, and readers
 * get copies.
 */
#include "Tandry/Console/ConsoleSealedValues.hpp"

#include <algorithm>

namespace Tandry {

std::optional<std::string> ConsoleSealedValues::valueOf(const std::string& sealed) {
  return state_.withLock([&](State& state) -> std::optional<std::string> {
    auto found = state.values.find(sealed);
    if (found == state.values.end()) return std::nullopt;
    return found->second;
  });
}

std::map<std::string, std::string> ConsoleSealedValues::all() {
  return state_.withLock([](State& state) { return state.values; });
}

std::size_t ConsoleSealedValues::count() {
  return state_.withLock([](State& state) { return state.values.size(); });
}

void ConsoleSealedValues::keep(const std::string& sealed, std::string plain) {
  state_.withLock([&](State& state) {
    auto [place, added] = state.values.insert_or_assign(sealed, std::move(plain));
    // A key seen before gets the new text but keeps its place; adding it to `order` twice would
    // later evict a value too early.
    if (!added) return;
    state.order.push_back(sealed);
    if (state.order.size() > capacity) {
      state.values.erase(state.order.front());
      state.order.erase(state.order.begin());
    }
  });
}

void ConsoleSealedValues::removeAll() {
  state_.withLock([](State& state) {
    state.values.clear();
    state.order.clear();
  });
}

}  // namespace Tandry
