/*
 * Passes a tool call to the inner host, or answers with a failure when there is none.
 */
#include "engine/event/Quiet.hpp"

namespace ostrel::event {

ToolOutput Quiet::tool(const std::string& name, const nlohmann::json& input) {
  if (!inner_) return ToolOutput::failure("The application did not answer " + name + ".");
  return inner_->tool(name, input);
}

}  // namespace ostrel::event
