#pragma once
// Probes of outside programs ("--version", sign-in status): a short command under a time limit.
#include "util/Env.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::process {

// Runs a short command with a time limit and gives (success, printed text), or nothing when it
// could not start or did not end in time. Text that is not UTF-8 is given as empty.
std::optional<std::pair<bool, std::string>> printedBy(const std::filesystem::path& program,
                                                      const std::vector<std::string>& args, const util::Env& env,
                                                      std::chrono::milliseconds limit, bool withStderr);

}  // namespace ostrel::process
