#pragma once
// Starting a child with given standard streams, optionally in a process group of its own.
#include "providers/process/Command.hpp"
#include <expected>
#include <sys/types.h>
#include <system_error>

namespace ostrel::providers::process {

// Descriptors for the child's fd 0, 1 and 2 (-1: the null device).
std::expected<pid_t, std::error_code> spawn(const Command& command, int in, int out, int err, bool ownGroup);

}  // namespace ostrel::providers::process
