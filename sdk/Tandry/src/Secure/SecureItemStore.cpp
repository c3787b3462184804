#include "Tandry/Secure/SecureItemStore.hpp"

#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Secure/SecretServiceStore.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/Texts.hpp"

#include <mutex>

namespace Tandry {

namespace {

// The Secret Service when one answers, else an in-memory store (said in the log).
std::shared_ptr<SecureItemStore> openSystemStore() {
  auto secretService = SecretServiceStore::open();
  if (secretService) return *secretService;
  SystemLog::write(SystemLog::Level::error, "keychain",
                   std::string(Texts::noSecretService) + secretService.error() + ")");
  return std::make_shared<MemorySecureStore>();
}

// The process's store, opened on its first operation rather than when a client is made: opening
// the Secret Service (a session on the bus, a search to see that it answers, on a desktop without
// a bus the attempt to start one) took the studio's start milliseconds before its first frame,
// whether or not anything secure was read then.
class OpenedWhenUsed final : public SecureItemStore {
 public:
  SecureItemFetch fetch(const SecureItemQuery& query) override { return opened().fetch(query); }
  std::int32_t add(const SecureItemQuery& query, std::string_view data, std::string_view accessible) override {
    return opened().add(query, data, accessible);
  }
  std::int32_t update(const SecureItemQuery& query, std::string_view data, std::string_view accessible) override {
    return opened().update(query, data, accessible);
  }
  std::int32_t remove(const SecureItemQuery& query) override { return opened().remove(query); }
  std::optional<std::string> failure() const override { return opened().failure(); }
  bool lacksKeyring() const override { return opened().lacksKeyring(); }

 private:
  SecureItemStore& opened() const {
    std::call_once(once_, [this] { store_ = openSystemStore(); });
    return *store_;
  }

  mutable std::once_flag once_;
  mutable std::shared_ptr<SecureItemStore> store_;
};

}  // namespace

std::shared_ptr<SecureItemStore> systemSecureStore() {
  static const std::shared_ptr<SecureItemStore> store = std::make_shared<OpenedWhenUsed>();
  return store;
}

}  // namespace Tandry
