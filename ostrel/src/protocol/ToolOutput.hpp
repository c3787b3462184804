#pragma once
#include <string>

namespace ostrel::event {

// The answer of one tool call.
struct ToolOutput {
  std::string text;     // what the agent is told
  bool failed = false;  // the call did not do its work
  bool denied = false;  // the person did not allow the call

  static ToolOutput ok(std::string text) { return {std::move(text), false, false}; }
  // A failed output: failed set, denied clear.
  static ToolOutput failure(std::string text) { return {std::move(text), true, false}; }

  bool operator==(const ToolOutput&) const = default;
};

}  // namespace ostrel::event
