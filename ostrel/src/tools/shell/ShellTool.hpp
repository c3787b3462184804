#pragma once
// The shell tool: one command of an agent, run by /bin/sh in the work folder (inside the
// sandbox when the machine has one), with a filtered environment, in a process group of its
// own, under a time limit; everything it started is killed when it ends.
#include "protocol/StopFlag.hpp"
#include "protocol/ToolOutput.hpp"
#include "tools/sandbox/Policy.hpp"
#include "tools/sandbox/Sandbox.hpp"
#include "util/Env.hpp"

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ostrel::shell {

inline constexpr std::uint64_t defaultSeconds = 120;
inline constexpr std::uint64_t longestSeconds = 1800;
inline constexpr std::size_t keptBytes = 4000000;
inline constexpr std::size_t answerCharacters = 30000;

struct Settings {
  std::string bwrap = sandbox::bwrapPath;  // the bubblewrap program
  std::chrono::milliseconds poll{25};      // how often the command is looked at
  std::chrono::milliseconds drain{1000};   // how long output may still come after the end
};

event::ToolOutput run(const sandbox::Policy& policy, sandbox::Sandbox sandbox, const util::Env& env,
                      const StopFlag& stop, const nlohmann::json& args, const Settings& settings = {});

}  // namespace ostrel::shell
