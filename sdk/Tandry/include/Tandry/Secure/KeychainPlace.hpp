#pragma once

#include <optional>
#include <string>

namespace Tandry {

// Where an item lives: the group the project's applications share, and the application's own
// group, where builds without a shared group kept their items.
struct KeychainPlace {
  std::optional<std::string> group;
  std::optional<std::string> own;

  friend bool operator==(const KeychainPlace&, const KeychainPlace&) = default;
};

}  // namespace Tandry
