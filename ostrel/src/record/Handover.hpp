#pragma once
// The catch-up text for an agent that did not see some turns, and the one-line summary of a
// turn's tool uses.
#include "record/Turn.hpp"
#include <optional>
#include <string>
#include <vector>

namespace ostrel::record {

std::optional<std::string> used(const std::vector<ToolUse>& uses);

// fresh: the reader has no earlier part in the conversation.
std::optional<std::string> handover(const std::vector<Turn>& turns, bool fresh);

}  // namespace ostrel::record
