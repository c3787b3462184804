#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace ostrel::event {

// One approval question for the person.
struct Approval {
  std::string id;        // the tool call's id, the same as in its "tool" event
  std::string tool;      // the tool's name
  nlohmann::json input;  // the call's arguments as the agent gave them, whole
  std::string why;       // why the person is asked
};

}  // namespace ostrel::event
