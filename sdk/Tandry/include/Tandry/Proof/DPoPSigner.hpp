#pragma once

#include "Tandry/Proof/DPoP.hpp"
#include "Tandry/Secure/KeychainItem.hpp"
#include "Tandry/Secure/KeychainUnreadable.hpp"
#include "Tandry/Runtime/Actor.hpp"
#include "Tandry/Runtime/SharedContext.hpp"

#include <expected>
#include <optional>
#include <string>
#include <variant>

namespace Tandry {

// Keeps the device's proof key in its secure item ("dpop_key"), falls back to a key kept in this
// process's memory when the store cannot be used, and caches the key once it has one. Its key()
// calls run one after another, so a signer never mints two keys at once. Keys are software keys.
class DPoPSigner {
 public:
  // Why no key can be had: the store is locked or a new key could be neither stored nor read
  // back (KeychainUnreadable), another process's key cannot be restored (DPoP::Failure), or no
  // key could be made (the failure's text).
  using Problem = std::variant<KeychainUnreadable, DPoP::Failure, std::string>;

  explicit DPoPSigner(KeychainItem item, const Runtime::Executor& executor = Runtime::sharedExecutor());

  Runtime::Task<std::expected<DPoP::SigningKey, Problem>> key();

  static std::string describe(const Problem& problem);

 private:
  std::expected<DPoP::SigningKey, Problem> keyNow();
  // The process's one key for the item, kept in memory: `minted` when none is held yet, else a new one.
  std::expected<DPoP::SigningKey, Problem> keptInMemory(std::optional<DPoP::SigningKey> minted);
  // The label under which the process keeps an in-memory key for an item.
  std::string label() const;

  KeychainItem item_;
  Runtime::Actor actor_;
  std::optional<DPoP::SigningKey> cached_;
};

}  // namespace Tandry
