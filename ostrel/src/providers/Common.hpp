#pragma once
// What every provider shares: finding the agent programs, reading their versions, the environment
// they get, and the two texts every agent receives.
#include "util/Env.hpp"
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::providers {

// The folders in which outside agent programs are sought.
std::vector<std::filesystem::path> searchPath(const util::Env& env);

// The full path of the program, or nothing.
std::optional<std::filesystem::path> find(std::string_view program, const util::Env& env);

// Major, minor and patch read from a version text.
std::optional<std::array<std::uint32_t, 3>> version(std::string_view text);

// The system text of an agent.
std::string workingNotes(const std::filesystem::path& folder, bool helper, bool replaced,
                         const std::optional<std::string>& instructions);

// The prompt of a turn.
std::string opening(const std::string& text, const std::optional<std::string>& catchUp, bool continues);

namespace claude_code {
// The environment of an outside agent program.
util::Env cliEnv(const util::Env& env);
}

}  // namespace ostrel::providers
