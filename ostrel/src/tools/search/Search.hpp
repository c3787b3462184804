#pragma once
// The search tool with its ignore settings made explicit (tests and benchmarks pass their own
// global ignore file; the tool box uses files::search, which reads the user's).
#include "protocol/ToolOutput.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>
#include <string>

namespace ostrel::search {

struct Settings {
  std::optional<std::string> globalIgnore;         // the user's global git ignore file
  std::vector<std::filesystem::path> hidden = {};  // places never searched (files::Hidden)
};

// Settings from the process environment (HOME, XDG_CONFIG_HOME).
Settings userSettings();

event::ToolOutput run(const std::filesystem::path& folder, const nlohmann::json& args, const Settings& settings);

}  // namespace ostrel::search
