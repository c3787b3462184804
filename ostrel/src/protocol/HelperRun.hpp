#pragma once
// What a helper run gives the "helper" tool, and the runner the session supplies to a toolbox.
#include "protocol/ToolOutput.hpp"
#include <functional>
#include <memory>
#include <string>

namespace ostrel::tools {
class Toolbox;
}

namespace ostrel {

struct HelperRun {
  event::ToolOutput output;  // the report (text), failed; denied is always false
  std::string model;         // provider/model of the helper, "none" without helper models
};

// Runs one helper with a task, deriving the helper's toolbox from the calling one.
using HelperRunner = std::function<HelperRun(const std::string& task, const tools::Toolbox& caller)>;
using SharedHelperRunner = std::shared_ptr<HelperRunner>;

}  // namespace ostrel
