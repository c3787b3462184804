/*
 * Finds the one key that signs DPoP proofs for a keychain item, and keeps it for later calls. The
 * stored key is used if it can be read, and a new one is minted and stored if there is none. When
 * the store cannot be used, the key comes from the process-wide cache instead. A locked keychain
 * is an error, not a reason to mint. The cached key is reached only through key(), which runs the
 * lookup on the actor.
 */
#include "Tandry/Proof/DPoPSigner.hpp"

#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/Texts.hpp"

#include <map>

namespace Tandry {

namespace {

constexpr std::int32_t keychainLocked = -25308;
constexpr std::int32_t notStoredNorRead = -67671;

}  // namespace

DPoPSigner::DPoPSigner(KeychainItem item, const Runtime::Executor& executor)
    : item_(std::move(item)), actor_(executor) {}

std::string DPoPSigner::label() const {
  // Names the item in the process-wide cache. A missing access group leaves its place empty, as in
  // "service||account".
  return item_.service + "|" + item_.accessGroup().value_or("") + "|" + item_.account;
}

std::string DPoPSigner::describe(const Problem& problem) {
  if (const auto* unreadable = std::get_if<KeychainUnreadable>(&problem)) return unreadable->description();
  if (const auto* failure = std::get_if<DPoP::Failure>(&problem)) return std::string(DPoP::toString(*failure));
  // Holds only while Problem has no fourth alternative; std::get would throw on one.
  return std::get<std::string>(problem);
}

Runtime::Task<std::expected<DPoP::SigningKey, DPoPSigner::Problem>> DPoPSigner::key() {
  return actor_.run([this]() -> Runtime::Task<std::expected<DPoP::SigningKey, Problem>> { co_return keyNow(); });
}

std::expected<DPoP::SigningKey, DPoPSigner::Problem> DPoPSigner::keptInMemory(
    std::optional<DPoP::SigningKey> minted) {
  // Every signer of the item in this process signs with one key until the process ends.
  auto kept = DPoP::cachedKey(label(), [&minted]() -> std::expected<DPoP::SigningKey, std::string> {
    // Used only if the cache has no key under this label; otherwise the cached key wins and the
    // minted one is dropped.
    if (minted) return *minted;
    auto made = DPoP::mintSoftwareKey();
    if (!made) return std::unexpected(made.error());
    return made->key;
  });
  if (!kept) return std::unexpected(Problem(kept.error()));
  cached_ = *kept;
  return *cached_;
}

std::expected<DPoP::SigningKey, DPoPSigner::Problem> DPoPSigner::keyNow() {
  if (cached_) return *cached_;
  KeychainRead stored = item_.read();
  switch (stored.kind) {
    case KeychainRead::Kind::found: {
      if (auto rebuilt = DPoP::rebuildKey(stored.data)) {
        cached_ = *rebuilt;
        return *cached_;
      }
      SystemLog::write(SystemLog::Level::error, "auth",
                       "the stored DPoP key could not be restored; a new one is minted");
      auto minted = DPoP::mintSoftwareKey();
      if (!minted) return std::unexpected(Problem(minted.error()));
      item_.write(minted->storedForm);
      cached_ = minted->key;
      return *cached_;
    }
    case KeychainRead::Kind::failed: {
      // Nothing is cached here, so the next call reads the keychain again and can find the stored
      // key once it is unlocked.
      if (stored.status == keychainLocked) return std::unexpected(Problem(KeychainUnreadable{keychainLocked}));
      SystemLog::write(SystemLog::Level::error, "auth",
                       std::string(Texts::keyringCannotBeUsed) + item_.failureReason(stored.status) +
                           std::string(Texts::signsWithKeyInMemory));
      return keptInMemory(std::nullopt);
    }
    case KeychainRead::Kind::missing:
      break;
  }
  auto minted = DPoP::mintSoftwareKey();
  if (!minted) return std::unexpected(Problem(minted.error()));
  KeychainRead added = item_.add(minted->storedForm);
  // A desktop without a default keyring keeps nothing, which the keyring's note has told once:
  // the key lives in memory, as sign-ins do there.
  if (added.kind == KeychainRead::Kind::failed && item_.store->lacksKeyring()) return keptInMemory(minted->key);
  if (added.kind != KeychainRead::Kind::found) return std::unexpected(Problem(KeychainUnreadable{notStoredNorRead}));
  // The add may give back a key other than the one offered, so the data is compared before the
  // minted key is used.
  if (added.data == minted->storedForm) {
    cached_ = minted->key;
    return *cached_;
  }
  // Another process stored its key first: every process signs with that one.
  auto theirs = DPoP::rebuildKey(added.data);
  if (!theirs) return std::unexpected(Problem(theirs.error()));
  cached_ = *theirs;
  return *cached_;
}

}  // namespace Tandry
