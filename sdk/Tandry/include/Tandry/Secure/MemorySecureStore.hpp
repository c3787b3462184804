#pragma once

#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Secure/SecureItemStore.hpp"

#include <map>

namespace Tandry {

// Secure items kept in this process's memory only: the store of a run without a Secret Service,
// and of tests.
class MemorySecureStore final : public SecureItemStore {
 public:
  struct Item {
    std::string data;
    std::string accessible;
  };

  SecureItemFetch fetch(const SecureItemQuery& query) override;
  std::int32_t add(const SecureItemQuery& query, std::string_view data, std::string_view accessible) override;
  std::int32_t update(const SecureItemQuery& query, std::string_view data, std::string_view accessible) override;
  std::int32_t remove(const SecureItemQuery& query) override;

  // The item as stored, for checks of what was written.
  std::optional<Item> item(const SecureItemQuery& query);

 private:
  Locked<std::map<SecureItemQuery, Item>> items_;
};

}  // namespace Tandry
