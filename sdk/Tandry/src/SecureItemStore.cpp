/*
 * Opens the process's secure store on the first call, preferring the Secret Service and falling
 * back to an in-memory one; the function-local static makes later and concurrent calls share that
 * one result.
 */
#include "Tandry/SecureItemStore.hpp"

#include "Tandry/MemorySecureStore.hpp"
#include "Tandry/SecretServiceStore.hpp"
#include "Tandry/SystemLog.hpp"
#include "Tandry/Texts.hpp"

namespace Tandry {

std::shared_ptr<SecureItemStore> systemSecureStore() {
  static const std::shared_ptr<SecureItemStore> store = []() -> std::shared_ptr<SecureItemStore> {
    auto secretService = SecretServiceStore::open();
    if (secretService) return *secretService;
    SystemLog::write(SystemLog::Level::error, "keychain",
                     std::string(Texts::noSecretService) + secretService.error() + ")");
    return std::make_shared<MemorySecureStore>();
  }();
  return store;
}

}  // namespace Tandry
