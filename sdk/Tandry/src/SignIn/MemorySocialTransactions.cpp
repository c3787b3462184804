/*
 * Holds social sign-in records in memory, with lock_ held around each access to the list. A record
 * can be taken once: transaction picks the newest fresh match and removes it before returning it.
 */
#include "Tandry/SignIn/MemorySocialTransactions.hpp"

#include "NewestTransaction.hpp"

namespace Tandry {

MemorySocialTransactions::MemorySocialTransactions(std::function<Date()> now) : now_(std::move(now)) {}

bool MemorySocialTransactions::save(const SocialTransaction& transaction) {
  std::lock_guard guard(lock_);
  removeTransactions(held_, transaction.id);
  held_.push_back(transaction);
  return true;
}

std::optional<SocialTransaction> MemorySocialTransactions::transaction(const std::string& scope,
                                                                       const std::string& provider) {
  std::lock_guard guard(lock_);
  auto pick = newestTransaction(held_, scope, provider, [&](const SocialTransaction& entry) {
    // Stale records are passed over here, not deleted; they stay in held_ until their id is
    // removed or saved again.
    return now_().secondsSince1970 - entry.savedAt.secondsSince1970 < SocialTransaction::freshSeconds;
  });
  if (pick < 0) return std::nullopt;
  SocialTransaction found = held_[static_cast<std::size_t>(pick)];
  removeTransactions(held_, found.id);
  return found;
}

void MemorySocialTransactions::remove(const std::string& id) {
  std::lock_guard guard(lock_);
  removeTransactions(held_, id);
}

}  // namespace Tandry
