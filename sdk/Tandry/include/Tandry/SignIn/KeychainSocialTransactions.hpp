#pragma once

#include "Tandry/Secure/KeychainItem.hpp"
#include "Tandry/Secure/KeychainPlace.hpp"
#include "Tandry/SignIn/SocialTransactionStore.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Tandry {

// The social sign-ins under way in one secure item per keychain place, a JSON array of records.
// Stale records (600 s old, or dated more than 60 s ahead) are dropped from the item whenever it
// is read. Every operation runs wholly under the store's lock.
class KeychainSocialTransactions final : public SocialTransactionStore {
 public:
  KeychainSocialTransactions(std::shared_ptr<const KeychainSlot> slot, std::function<Date()> now);

  // The item: account "social_transactions", service "io.tandry.sdk.oauth-transactions".
  static KeychainItem make(const KeychainPlace& place, const MacSigning& signing = MacSigning::process(),
                           std::shared_ptr<SecureItemStore> store = systemSecureStore());

  bool save(const SocialTransaction& transaction) override;
  std::optional<SocialTransaction> transaction(const std::string& scope, const std::string& provider) override;
  void remove(const std::string& id) override;

 private:
  // The fresh records, or none when the item cannot be read. Lock held.
  std::optional<std::vector<SocialTransaction>> load();
  // Writes the list, or deletes the item for an empty one. Lock held.
  bool persist(const std::vector<SocialTransaction>& list);

  std::shared_ptr<const KeychainSlot> slot_;
  std::function<Date()> now_;
  std::mutex lock_;
};

}  // namespace Tandry
