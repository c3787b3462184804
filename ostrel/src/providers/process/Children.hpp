#pragma once
// The process groups of the agent programs this engine started and has not collected yet, so
// that none outlives the engine.
#include <sys/types.h>

namespace ostrel::providers::process {

void adopt(pid_t group);
void release(pid_t group);
// Kills every group still listed (SIGKILL).
void killAll();

}  // namespace ostrel::providers::process
