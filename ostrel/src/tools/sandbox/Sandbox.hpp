#pragma once
// The sandbox this machine offers for shell commands: bubblewrap when a trial run of bwrap with
// the namespaces we need succeeds, none otherwise. Probed once per process.
#include <string>

namespace ostrel::sandbox {

enum class Sandbox { none, bubblewrap };

// The fixed place of the bwrap program; PATH is not searched, so nothing in a work folder or a
// user's PATH can stand in for it.
inline constexpr const char* bwrapPath = "/usr/bin/bwrap";

// Runs the probe on first use and gives its stored result afterwards (thread-safe).
Sandbox probe();

// The probe itself, with the program to try; tests use it directly.
Sandbox probeWith(const std::string& bwrap);

}  // namespace ostrel::sandbox
