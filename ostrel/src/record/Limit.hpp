#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::record {

// A plan or rate limit met in a turn.
struct Limit {
  std::optional<std::uint64_t> resetsAt;  // as the provider reported it
  std::string message;
  bool operator==(const Limit&) const = default;
};

}  // namespace ostrel::record
