#pragma once
// What a new session is opened with: its work folder, model chain, helpers, instructions, whether
// the person confirms tool calls, whether commands may reach the network, and the application's tools.
#include "tools/ToolSpec.hpp"
#include <optional>
#include <string>
#include <vector>

namespace ostrel::engine {

struct SessionOptions {
  std::string folder;
  std::optional<std::string> model;
  std::vector<std::string> fallback;
  std::vector<std::string> helpers;
  std::optional<std::string> instructions;
  bool confirm = false;
  bool network = false;
  std::vector<tools::ToolSpec> tools;
};

}  // namespace ostrel::engine
