#pragma once
#include "protocol/Host.hpp"
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::record {
struct Turn;
}
namespace ostrel::tools {
class Toolbox;
}

namespace ostrel::providers {

// What the engine core hands to a provider's turn; lives for one turn.
struct TurnInput {
  std::optional<std::string> catchUp;                // what other agents did since this provider took part
  std::string text;                                  // what the person asks (or a helper's task)
  const std::vector<record::Turn>* turns = nullptr;  // the session's finished turns (never null in a turn)
  std::shared_ptr<tools::Toolbox> toolbox;           // the attempt's tools; carries folder, stop flag, hearing
  event::Emit emit;                                  // event sink
  std::optional<std::string> model;                  // absent: the provider's default
  std::optional<std::string> instructions;
  std::optional<std::string> native;  // the agent program's own conversation id
  bool continues = false;             // carry on an answer cut by a plan limit
  bool helper = false;                // a helper agent's run
};

}  // namespace ostrel::providers
