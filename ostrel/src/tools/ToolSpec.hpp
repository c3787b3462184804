#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace ostrel::tools {

// One tool offered to an agent: the engine's own and the application's alike.
struct ToolSpec {
  std::string name;
  std::string description;
  nlohmann::json schema;  // the argument schema
};

}  // namespace ostrel::tools
