#pragma once
// What every provider shares: finding the agent programs, reading their versions, the environment
// they get, the two texts every agent receives, one run of an agent program and reading its lines.
#include "protocol/Error.hpp"
#include "process/PrintedBy.hpp"
#include "process/Running.hpp"
#include "util/Env.hpp"
#include <nlohmann/json.hpp>
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::tools {
class Toolbox;
}

namespace ostrel::providers {

// The folders in which outside agent programs are sought: OSTREL_CLI_PATH's absolute entries when it
// is set, otherwise PATH, the user's .local/bin and the usual folders.
std::vector<std::filesystem::path> searchPath(const util::Env& env);

// The PATH an agent program runs with: OSTREL_CLI_PATH's folders first, then PATH, the user's
// .local/bin and the usual folders, so that a program which is a script finds its interpreter.
std::vector<std::filesystem::path> programPath(const util::Env& env);

// The full path of the program, or nothing.
std::optional<std::filesystem::path> find(std::string_view program, const util::Env& env);

// Major, minor and patch read from a version text.
std::optional<std::array<std::uint32_t, 3>> version(std::string_view text);

// A version as "major.minor.patch".
std::string versionText(const std::array<std::uint32_t, 3>& version);

// The system text of an agent.
std::string workingNotes(const std::filesystem::path& folder, bool helper, bool replaced,
                         const std::optional<std::string>& instructions);

// The prompt of a turn.
std::string opening(const std::string& text, const std::optional<std::string>& catchUp, bool continues);

// The member key of an object when it is a string, else nothing.
std::optional<std::string> textAt(const nlohmann::json& value, const char* key);

// The member key of an object when it is a whole number not below zero, else 0.
std::uint64_t count(const nlohmann::json& object, const char* key);

// The last line of text that is not blank, trimmed; empty when there is none.
std::string lastLine(const std::string& text);

// How one run of an agent program ended.
struct AgentRun {
  process::Finished finished;
  bool killed = false;
};

// Starts the command with the prompt on its standard input and hands each line it prints to read
// until it ends or the toolbox's stop flag kills it; the toolbox's calls wait for earlier output
// meanwhile. Fails with couldNotStart and the reason when the program cannot start.
std::expected<AgentRun, Error> runAgent(const process::Command& command, const std::string& prompt,
                                        tools::Toolbox& toolbox, const std::function<void(const std::string&)>& read,
                                        const char* couldNotStart);

namespace claude_code {
// The environment of an outside agent program.
util::Env cliEnv(const util::Env& env);
}  // namespace claude_code

}  // namespace ostrel::providers
