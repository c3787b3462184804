/*
 * Passes a tool call to the inner host, or answers with a failure when there is none.
 */
#include "protocol/Quiet.hpp"

#include "protocol/Texts.hpp"

namespace ostrel::event {

ToolOutput Quiet::tool(const std::string& name, const nlohmann::json& input) {
  if (!inner_) return ToolOutput::failure(texts::applicationDidNotAnswer + name + ".");
  return inner_->tool(name, input);
}

}  // namespace ostrel::event
