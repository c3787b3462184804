#pragma once

#include "Tandry/Secure/KeychainPlace.hpp"
#include "Tandry/Secure/KeychainSlot.hpp"
#include "Tandry/Secure/MacSigning.hpp"
#include "Tandry/Secure/SecretStore.hpp"
#include "Tandry/Secure/SecureItemStore.hpp"

#include <memory>
#include <optional>
#include <string>

namespace Tandry {

// One secret or small document of the SDK. It prefers the group the project shares, moves an
// item found under the application's own group into it, and in a process without an application
// identifier keeps its item under a service named after the application, so that unsigned
// applications never share items. Operations never throw; each failure is logged once.
class KeychainItem final : public KeychainSlot, public SecretStore {
 public:
  std::string account;
  KeychainPlace place;
  std::string service;
  std::string accessible;
  MacSigning signing;
  std::shared_ptr<SecureItemStore> store;

  KeychainItem(std::string account, KeychainPlace place, std::string service, std::string accessible,
               MacSigning signing = MacSigning::process(),
               std::shared_ptr<SecureItemStore> store = systemSecureStore());

  // The group the item lives in; none without an application identifier.
  std::optional<std::string> accessGroup() const;
  // Its identity in the store.
  SecureItemQuery baseQuery() const;

  // The data, after moving an item kept only under the own group into the chosen one.
  KeychainRead read() const override;
  // Stores the data only when no item is there; the data there afterwards.
  KeychainRead add(std::string_view data) const override;
  // Stores the data, replacing what is there; 0 for success, else the store's status.
  std::int32_t write(std::string_view data) const override;
  // True when the item is gone.
  bool remove() const override;

  // A plain read of one identity, without the move.
  KeychainRead fetch(const SecureItemQuery& query) const;

  // Why this thread's last failed operation on the item failed with `status`: the store's own
  // words where it has them ("Secret Service: …", the keyring's error), else what the status means.
  std::string failureReason(std::int32_t status) const;

 private:
  std::int32_t writeTo(const SecureItemQuery& query, std::string_view data) const;
  void logFailure(std::string_view operation, std::int32_t status) const;
};

}  // namespace Tandry
