#pragma once
// The engine's file tools. Each takes the (canonical) work folder and the call's arguments and
// answers with a ToolOutput; none acts outside the work folder or keeps state between calls.
#include "protocol/ToolOutput.hpp"

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

namespace ostrel::files {

inline constexpr std::size_t readLines = 2000;
inline constexpr std::size_t readBytes = 200000;
inline constexpr std::size_t listEntries = 500;
inline constexpr std::size_t searchResults = 200;
inline constexpr std::size_t searchFileBytes = 2000000;
inline constexpr std::size_t searchLineCharacters = 300;

// hidden: places inside the work folder that the tools treat as outside it (files::Hidden).
event::ToolOutput read(const std::filesystem::path& folder, const nlohmann::json& args,
                       const std::vector<std::filesystem::path>& hidden = {});
event::ToolOutput list(const std::filesystem::path& folder, const nlohmann::json& args,
                       const std::vector<std::filesystem::path>& hidden = {});
event::ToolOutput search(const std::filesystem::path& folder, const nlohmann::json& args,
                         const std::vector<std::filesystem::path>& hidden = {});
event::ToolOutput edit(const std::filesystem::path& folder, const nlohmann::json& args,
                       const std::vector<std::filesystem::path>& hidden = {});
event::ToolOutput write(const std::filesystem::path& folder, const nlohmann::json& args,
                        const std::vector<std::filesystem::path>& hidden = {});

}  // namespace ostrel::files
