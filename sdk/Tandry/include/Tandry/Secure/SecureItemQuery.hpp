#pragma once

#include <optional>
#include <string>

namespace Tandry {

// The identity of one secure item: its service, its account and the group it lives in (none for
// a process without an application identifier). Two items with the same identity cannot coexist.
struct SecureItemQuery {
  std::string service;
  std::string account;
  std::optional<std::string> group;

  friend bool operator==(const SecureItemQuery&, const SecureItemQuery&) = default;
  friend auto operator<=>(const SecureItemQuery&, const SecureItemQuery&) = default;
};

}  // namespace Tandry
