#pragma once
#include "record/Head.hpp"
#include "record/Turn.hpp"
#include <cstdint>
#include <string>
#include <variant>

namespace ostrel::record {

struct NativeLine {
  std::string provider;
  std::string id;
  std::uint32_t through = 0;
  bool operator==(const NativeLine&) const = default;
};

struct AtLine {
  std::uint64_t index = 0;
  bool operator==(const AtLine&) const = default;
};

// One line of a record file: "session", "turn", "native" or "at".
using Line = std::variant<Head, Turn, NativeLine, AtLine>;

}  // namespace ostrel::record
