#pragma once

#include "Tandry/Secure/KeychainItem.hpp"

namespace Tandry {

// A keychain item as the add-on libraries see it.
struct TandryKeychainItem {
  enum class Read { found, missing, unreadable };
  struct ReadResult {
    Read kind = Read::missing;
    std::string data;
    friend bool operator==(const ReadResult&, const ReadResult&) = default;
  };

  KeychainItem item;

  ReadResult read() const;
  // True when the write succeeded.
  bool write(std::string_view data) const;
  // True when the item was deleted or was not there.
  bool remove() const;
};

}  // namespace Tandry
