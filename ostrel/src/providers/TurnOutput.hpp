#pragma once
#include "record/Limit.hpp"
#include "record/Usage.hpp"
#include <optional>
#include <string>

namespace ostrel::providers {

// What a provider's turn gives back.
struct TurnOutput {
  std::optional<record::Usage> usage;
  std::optional<record::Limit> limit;  // the plan was at its limit
  std::string text;                    // the answer, possibly empty
  std::optional<std::string> native;   // the agent program's conversation id for the next turn
  std::optional<std::string> model;    // the model that ran, when known
  bool failed = false;
  bool stopped = false;
};

}  // namespace ostrel::providers
