#pragma once
#include "protocol/Host.hpp"
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::engine {

// The session's instructions and the folder's AGENTS.md, joined; emits a notice when the file is
// cut. Read afresh for every turn and helper run.
std::optional<std::string> instructions(const std::optional<std::string>& session, const std::filesystem::path& folder,
                                        const event::Emit& emit);

}  // namespace ostrel::engine
