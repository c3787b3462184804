#pragma once

#include "Tandro/Transit/TransitError.hpp"
#include "Tandro/Transit/WireJSON.hpp"

#include <expected>
#include <string>

namespace Tandro::Transit {

// One X25519 key of the project's list: its id and its 32 raw bytes.
struct PublicKey {
  std::string kid;
  std::string key;

  // One item of the list's "keys".
  static std::expected<PublicKey, TransitError> read(const WireJSON& item);

  friend bool operator==(const PublicKey&, const PublicKey&) = default;
};

}  // namespace Tandro::Transit
