#pragma once
#include "record/HelperUse.hpp"
#include <optional>
#include <string>

namespace ostrel::record {

// One tool call of a turn as the session file keeps it.
struct ToolUse {
  std::string name;   // the tool's name as called
  std::string input;  // the arguments as compact JSON text, cut to 240 characters
  bool failed = false;
  bool denied = false;
  std::optional<HelperUse> helper;  // present for a helper call that ran one
  bool operator==(const ToolUse&) const = default;
};

}  // namespace ostrel::record
