#pragma once
// The engine's link to its application. Implementations take calls from several threads at once.
#include "protocol/Approval.hpp"
#include "protocol/Event.hpp"
#include "protocol/ToolOutput.hpp"
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace ostrel::event {

class Host {
 public:
  virtual ~Host() = default;
  virtual void event(Event event) = 0;
  // Blocks until the application answers; true only when it allowed the call.
  virtual bool approve(const Approval& approval) = 0;
  // Blocks until the application answers with the tool's output.
  virtual ToolOutput tool(const std::string& name, const nlohmann::json& input) = 0;
};

using SharedHost = std::shared_ptr<Host>;

// An event sink: takes one event at a time; never fails.
using Emit = std::function<void(Event)>;

}  // namespace ostrel::event
