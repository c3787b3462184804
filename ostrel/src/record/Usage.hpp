#pragma once
#include <cstdint>

namespace ostrel::record {

// Token counts of a turn or a request.
struct Usage {
  std::uint64_t input = 0;
  std::uint64_t output = 0;
  std::uint64_t cached = 0;
  bool operator==(const Usage&) const = default;
};

}  // namespace ostrel::record
