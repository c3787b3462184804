#include "Tandry/Secure/Installation.hpp"

#include "Tandry/Text/Base64.hpp"

#include <openssl/sha.h>

#include <algorithm>
#include <array>

namespace Tandry {

Installation::Installation(std::shared_ptr<const SecretStore> store, std::shared_ptr<Runtime::RandomSource> random)
    : store_(std::move(store)), random_(std::move(random)) {}

bool Installation::isUsableSecret(std::string_view text) {
  return text.size() == 43 && std::ranges::all_of(text, [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
         });
}

std::string Installation::idOf(std::string_view secret) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest.data());
  return base64URLEncoded(std::string_view(reinterpret_cast<const char*>(digest.data()), 16));
}

std::string Installation::newSecret() {
  std::array<unsigned char, 32> bytes{};
  random_->fill(bytes.data(), bytes.size());
  return base64URLEncoded(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Installation::Identity Installation::resolve() {
  auto kept = store_->read();
  auto chosen = [&]() -> std::pair<std::string, Origin> {
    switch (kept.kind) {
      case KeychainRead::Kind::found: {
        if (isUsableSecret(kept.data)) return {kept.data, Origin::kept};
        auto made = newSecret();
        if (store_->write(made) != 0) return {made, Origin::temporary};
        // Another process may have replaced it meanwhile; its secret wins.
        auto again = store_->read();
        if (again.kind == KeychainRead::Kind::found && isUsableSecret(again.data) && again.data != made)
          return {again.data, Origin::kept};
        return {made, Origin::made};
      }
      case KeychainRead::Kind::missing: {
        auto made = newSecret();
        auto added = store_->add(made);
        if (added.kind != KeychainRead::Kind::found || !isUsableSecret(added.data)) return {made, Origin::temporary};
        return {added.data, added.data == made ? Origin::made : Origin::kept};
      }
      case KeychainRead::Kind::failed:
        break;
    }
    return {newSecret(), Origin::temporary};
  }();
  auto id = idOf(chosen.first);
  return {std::move(chosen.first), std::move(id), chosen.second};
}

Installation::Identity Installation::resolved() {
  // The whole resolution runs under the lock: concurrent first readers share one identity.
  return held_.withLock([&](std::optional<Identity>& held) {
    if (!held) held = resolve();
    return *held;
  });
}

std::string Installation::id() { return resolved().id; }
std::string Installation::secret() { return resolved().secret; }
Installation::Origin Installation::origin() { return resolved().origin; }

}  // namespace Tandry
