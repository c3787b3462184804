#pragma once

#include "Tandry/Secure/SecureItemQuery.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Tandry {

// What a fetch found: status 0 with the data, or a status from SecureItemStatus.
struct SecureItemFetch {
  std::int32_t status = 0;
  std::optional<std::string> data;
};

// A store of small secrets, each one item named by a SecureItemQuery and carrying its data and an
// accessibility class. Operations never throw: they answer the statuses of SecureItemStatus.
// Implementations are safe to use from any thread.
class SecureItemStore {
 public:
  virtual ~SecureItemStore() = default;

  // The data of the one matching item.
  virtual SecureItemFetch fetch(const SecureItemQuery& query) = 0;
  // Stores a new item; duplicateItem when one with the same identity is there.
  virtual std::int32_t add(const SecureItemQuery& query, std::string_view data, std::string_view accessible) = 0;
  // Replaces the data and accessibility of the matching item; notFound when there is none.
  virtual std::int32_t update(const SecureItemQuery& query, std::string_view data, std::string_view accessible) = 0;
  // Removes the matching item; notFound when there is none.
  virtual std::int32_t remove(const SecureItemQuery& query) = 0;
  // Why this thread's last failed operation failed, in the store's own words (the Secret
  // Service's error), where the store has them; else none, and its status is all there is.
  virtual std::optional<std::string> failure() const { return std::nullopt; }
  // Whether this thread's last failed operation found no default keyring to keep the item in: a
  // desktop where none was ever made, which is how that desktop is rather than a fault.
  virtual bool lacksKeyring() const { return false; }
};

// The process's store: the Secret Service when one answers, else an in-memory store for this run
// (said once in the log), opened on its first operation. Secrets never go to a plain file.
std::shared_ptr<SecureItemStore> systemSecureStore();

}  // namespace Tandry
