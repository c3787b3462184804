#pragma once

#include "Tandry/SignIn/SocialTransaction.hpp"

#include <vector>

namespace Tandry {

// The index of the record of that scope and provider with the latest date that `usable` accepts;
// on equal dates the earlier one in the list. -1 when there is none.
template <class Usable>
std::ptrdiff_t newestTransaction(const std::vector<SocialTransaction>& list, const std::string& scope,
                                 const std::string& provider, Usable usable) {
  std::ptrdiff_t pick = -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const SocialTransaction& entry = list[i];
    if (entry.scope != scope || entry.provider != provider || !usable(entry)) continue;
    if (pick < 0 || entry.savedAt > list[static_cast<std::size_t>(pick)].savedAt) pick = static_cast<std::ptrdiff_t>(i);
  }
  return pick;
}

inline void removeTransactions(std::vector<SocialTransaction>& list, const std::string& id) {
  std::erase_if(list, [&](const SocialTransaction& entry) { return entry.id == id; });
}

}  // namespace Tandry
