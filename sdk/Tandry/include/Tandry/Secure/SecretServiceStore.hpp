#pragma once

#include "Tandry/Secure/SecureItemStore.hpp"

#include <expected>
#include <memory>
#include <mutex>

namespace Tandry {

// Secure items in the desktop's Secret Service (gnome-keyring, KWallet) through libsecret. Each
// item carries its service, account, group (empty for none) and accessibility as attributes and
// is labelled with its service and account; its data is the secret. Adds and updates take a lock
// file in the user's runtime folder, so that processes of one user adding the same item at once
// end with one item.
class SecretServiceStore final : public SecureItemStore {
 public:
  // The store when a Secret Service answers on the session bus; else why not.
  static std::expected<std::shared_ptr<SecretServiceStore>, std::string> open();
  ~SecretServiceStore() override;

  SecureItemFetch fetch(const SecureItemQuery& query) override;
  std::int32_t add(const SecureItemQuery& query, std::string_view data, std::string_view accessible) override;
  std::int32_t update(const SecureItemQuery& query, std::string_view data, std::string_view accessible) override;
  std::int32_t remove(const SecureItemQuery& query) override;
  // The Secret Service's own error of this thread's last failure ("Cannot create an item in a
  // locked collection"), or ours where it gave none ("no default keyring").
  std::optional<std::string> failure() const override;
  bool lacksKeyring() const override;

  struct Connection;

 private:
  explicit SecretServiceStore(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
  std::mutex mutex_;
};

}  // namespace Tandry
