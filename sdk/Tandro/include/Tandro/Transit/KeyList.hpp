#pragma once

#include "Tandro/Transit/PublicKey.hpp"

#include <string>
#include <vector>

namespace Tandro::Transit {

// The project's checked list of keys, never empty; calls seal to the first.
struct KeyList {
  std::string project;
  std::string issuedAt;
  std::vector<PublicKey> keys;

  friend bool operator==(const KeyList&, const KeyList&) = default;
};

}  // namespace Tandro::Transit
