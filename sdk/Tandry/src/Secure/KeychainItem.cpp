#include "Tandry/Secure/KeychainItem.hpp"

#include "Tandry/Secure/SecureItemStatus.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/Texts.hpp"

#include <atomic>

namespace Tandry {

KeychainItem::KeychainItem(std::string account, KeychainPlace place, std::string service, std::string accessible,
                           MacSigning signing, std::shared_ptr<SecureItemStore> store)
    : account(std::move(account)),
      place(std::move(place)),
      service(std::move(service)),
      accessible(std::move(accessible)),
      signing(std::move(signing)),
      store(std::move(store)) {}

std::optional<std::string> KeychainItem::accessGroup() const {
  if (!signing.applicationIdentifier) return std::nullopt;
  if (place.group && signing.keychainGroups.contains(*place.group)) return place.group;
  return signing.applicationIdentifier;
}

SecureItemQuery KeychainItem::baseQuery() const {
  // Unsigned applications never share items: their service names the application.
  if (!signing.applicationIdentifier) return {service + " (" + signing.app + ")", account, std::nullopt};
  return {service, account, accessGroup()};
}

std::string KeychainItem::failureReason(std::int32_t status) const {
  if (auto reason = store->failure()) return *reason;
  return SecureItemStatus::describe(status);
}

void KeychainItem::logFailure(std::string_view operation, std::int32_t status) const {
  // A desktop without a default keyring is said once, as a note: every start would meet it again.
  if (store->lacksKeyring()) {
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
      SystemLog::write(SystemLog::Level::info, "keychain", Texts::noDefaultKeyring);
    return;
  }
  SystemLog::write(SystemLog::Level::error, "keychain",
                   std::string(Texts::keyringPrefix) + std::string(operation) + " of " + account + " failed (" +
                       failureReason(status) + ")");
}

KeychainRead KeychainItem::fetch(const SecureItemQuery& query) const {
  auto fetched = store->fetch(query);
  if (fetched.status == SecureItemStatus::success && fetched.data) return KeychainRead::found(std::move(*fetched.data));
  if (fetched.status == SecureItemStatus::notFound) return KeychainRead::missing();
  logFailure("read", fetched.status);
  return KeychainRead::failed(fetched.status);
}

KeychainRead KeychainItem::read() const {
  auto base = baseQuery();
  auto first = fetch(base);
  if (first.kind != KeychainRead::Kind::missing) return first;
  const auto& own = place.own;
  if (!base.group || !own || !signing.applicationIdentifier || !signing.keychainGroups.contains(*own) ||
      *own == *base.group)
    return first;
  auto ownQuery = base;
  ownQuery.group = own;
  auto kept = fetch(ownQuery);
  // Only a successful copy lets the old item go; otherwise the next read tries again.
  if (kept.kind == KeychainRead::Kind::found && writeTo(base, kept.data) == SecureItemStatus::success)
    store->remove(ownQuery);
  return kept;
}

std::int32_t KeychainItem::writeTo(const SecureItemQuery& query, std::string_view data) const {
  auto status = store->update(query, data, accessible);
  if (status == SecureItemStatus::notFound) {
    status = store->add(query, data, accessible);
    // Another writer added it meanwhile: ours is the last data.
    if (status == SecureItemStatus::duplicateItem) status = store->update(query, data, accessible);
  }
  if (status != SecureItemStatus::success) logFailure("write", status);
  return status;
}

std::int32_t KeychainItem::write(std::string_view data) const { return writeTo(baseQuery(), data); }

KeychainRead KeychainItem::add(std::string_view data) const {
  auto base = baseQuery();
  auto status = store->add(base, data, accessible);
  if (status == SecureItemStatus::success) return KeychainRead::found(std::string(data));
  if (status == SecureItemStatus::duplicateItem) return fetch(base);
  logFailure("add", status);
  return KeychainRead::failed(status);
}

bool KeychainItem::remove() const {
  auto status = store->remove(baseQuery());
  if (status == SecureItemStatus::success || status == SecureItemStatus::notFound) return true;
  logFailure("delete", status);
  return false;
}

}  // namespace Tandry
