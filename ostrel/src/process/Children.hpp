#pragma once
// The one registry of live process groups: every child the engine started and has not collected
// yet (agent programs, shell commands, probes), so that none outlives the engine.
#include <sys/types.h>

namespace ostrel::process {

// Listed by process::Child when it starts and struck off when it is collected.
void adopt(pid_t group);
void release(pid_t group);
// Kills every group still listed (SIGKILL).
void killAll();

}  // namespace ostrel::process
