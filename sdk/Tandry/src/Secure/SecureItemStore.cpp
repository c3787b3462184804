#include "Tandry/Secure/SecureItemStore.hpp"

#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Secure/SecretServiceStore.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/Texts.hpp"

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
