/*
 * Narrows the keychain item's answers to what callers act on: a read becomes found, missing or
 * unreadable, with data only when found, and a write is true only for status 0.
 */
#include "Tandry/Secure/TandryKeychainItem.hpp"

namespace Tandry {

TandryKeychainItem::ReadResult TandryKeychainItem::read() const {
  auto outcome = item.read();
  switch (outcome.kind) {
    case KeychainRead::Kind::found:
      return {Read::found, std::move(outcome.data)};
    case KeychainRead::Kind::failed:
      return {Read::unreadable, {}};
    case KeychainRead::Kind::missing:
      return {Read::missing, {}};
  }
  return {Read::unreadable, {}};
}

bool TandryKeychainItem::write(std::string_view data) const { return item.write(data) == 0; }

bool TandryKeychainItem::remove() const { return item.remove(); }

}  // namespace Tandry
