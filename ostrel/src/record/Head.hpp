#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::record {

// The first line of a session's record file.
struct Head {
  std::string id;
  std::string folder;
  std::vector<std::string> chain;
  std::vector<std::string> helpers;
  bool confirm = false;
  bool network = false;
  std::optional<std::string> instructions;
  std::uint64_t created = 0;
  bool operator==(const Head&) const = default;
};

}  // namespace ostrel::record
