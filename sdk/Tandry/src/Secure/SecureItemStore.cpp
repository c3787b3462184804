#include "Tandry/Secure/SecureItemStore.hpp"

#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Secure/SecretServiceStore.hpp"
#include "Tandry/Secure/SecureItemStatus.hpp"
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

std::string SecureItemStatus::describe(std::int32_t status) {
  std::string_view meaning = status == notFound                ? Texts::itemNotFound
                             : status == duplicateItem         ? Texts::itemAlreadyThere
                             : status == interactionNotAllowed ? Texts::keyringLocked
                             : status == missingEntitlement    ? Texts::groupNotOurs
                             : status == noAccessForItem       ? Texts::keyringRefused
                             : status == keyUnavailable        ? Texts::keyNotKept
                                                               : Texts::keyringFailed;
  return std::string(meaning) + ", " + std::string(Texts::statusPrefix) + std::to_string(status);
}

}  // namespace Tandry
