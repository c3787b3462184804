#pragma once
// The bubblewrap command line that holds one shell command: the machine read-only, the work
// folder and the writable folders writable (git's hooks and configuration excepted), /tmp and
// /run private, the hidden places empty, no network unless the policy opens it, its own PID,
// IPC and UTS namespaces, and gone when the engine goes.
#include "tools/sandbox/Policy.hpp"

#include <string>
#include <vector>

namespace ostrel::sandbox {

// The program and arguments that run `/bin/sh -c command` inside the sandbox, bwrap being the
// bubblewrap program to start; socketFilter, when not -1, the descriptor of the seccomp filter
// (sandbox::socketFilter) that bwrap applies to the command, which the child must be handed.
std::vector<std::string> bubblewrapCommand(const Policy& policy, const std::string& command, const std::string& bwrap,
                                           int socketFilter = -1);

// Prepares the work folder so the protected git places can be mounted read-only: makes
// .git/hooks when .git is a folder without one. Harmless: git makes the same folder itself.
void prepareFolder(const Policy& policy);

}  // namespace ostrel::sandbox
