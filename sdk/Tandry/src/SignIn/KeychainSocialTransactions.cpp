/*
 * Keeps social sign-in records as one JSON list in a Keychain slot. The public operations hold
 * lock_ while they read the whole list with load, change it and write it back with persist, so
 * calls on one object do not overwrite each other's changes. load and persist take no lock
 * themselves and rely on the caller's.
 */
#include "Tandry/SignIn/KeychainSocialTransactions.hpp"

#include "NewestTransaction.hpp"
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/Texts.hpp"

namespace Tandry {

KeychainSocialTransactions::KeychainSocialTransactions(std::shared_ptr<const KeychainSlot> slot,
                                                       std::function<Date()> now)
    : slot_(std::move(slot)), now_(std::move(now)) {}

KeychainItem KeychainSocialTransactions::make(const KeychainPlace& place, const MacSigning& signing,
                                              std::shared_ptr<SecureItemStore> store) {
  return KeychainItem("social_transactions", place, "io.tandry.sdk.oauth-transactions",
                      std::string(KeychainAccessible::whenUnlockedThisDeviceOnly), signing, std::move(store));
}

std::optional<std::vector<SocialTransaction>> KeychainSocialTransactions::load() {
  KeychainRead read = slot_->read();
  // Only a failed read gives nullopt; a missing list and one that does not decode both count as
  // empty.
  if (read.kind == KeychainRead::Kind::failed) return std::nullopt;
  std::vector<SocialTransaction> decoded;
  if (read.kind == KeychainRead::Kind::found) {
    auto list = TandryJSON::decode<std::vector<SocialTransaction>>(read.data);
    if (!list) return decoded;
    decoded = std::move(*list);
  }
  const double now = now_().secondsSince1970;
  std::vector<SocialTransaction> fresh;
  for (SocialTransaction& entry : decoded) {
    const double saved = entry.savedAt.secondsSince1970;
    // A record is dropped once its age reaches freshSeconds, or if its date lies more than
    // futureSeconds ahead of the clock.
    if (now - saved < SocialTransaction::freshSeconds && saved <= now + SocialTransaction::futureSeconds)
      fresh.push_back(std::move(entry));
  }
  // The result can be ignored, because the next load filters the same records again.
  if (fresh.size() < decoded.size()) persist(fresh);
  return fresh;
}

bool KeychainSocialTransactions::persist(const std::vector<SocialTransaction>& list) {
  if (list.empty()) return slot_->remove();
  auto json = TandryJSON::toJSON(list);
  if (!json) return false;
  auto text = TandryJSON::encode(*json);
  if (!text) return false;
  return slot_->write(*text) == 0;
}

bool KeychainSocialTransactions::save(const SocialTransaction& transaction) {
  std::lock_guard guard(lock_);
  std::vector<SocialTransaction> list = load().value_or(std::vector<SocialTransaction>{});
  // Removing the id first makes a second save of a record replace it.
  removeTransactions(list, transaction.id);
  list.push_back(transaction);
  return persist(list);
}

std::optional<SocialTransaction> KeychainSocialTransactions::transaction(const std::string& scope,
                                                                         const std::string& provider) {
  std::lock_guard guard(lock_);
  auto list = load();
  if (!list) return std::nullopt;
  auto pick = newestTransaction(*list, scope, provider, [](const SocialTransaction&) { return true; });
  if (pick < 0) return std::nullopt;
  SocialTransaction found = (*list)[static_cast<std::size_t>(pick)];
  removeTransactions(*list, found.id);
  // A record that could not be taken out of the slot is not handed out, since it could then be
  // taken twice.
  if (!persist(*list)) return std::nullopt;
  return found;
}

void KeychainSocialTransactions::remove(const std::string& id) {
  std::lock_guard guard(lock_);
  auto list = load();
  if (!list) {
    SystemLog::write(SystemLog::Level::error, "auth", Texts::keptSignInsUnreadable);
    // With an unreadable list a single record cannot be picked out, so the whole slot goes, other
    // waiting sign-ins included.
    slot_->remove();
    return;
  }
  removeTransactions(*list, id);
  persist(*list);
}

}  // namespace Tandry
