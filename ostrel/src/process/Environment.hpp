#pragma once
// Every child of the engine starts from an empty environment; these policies fill it, one for
// each kind of child. Probes get none at all.
#include "util/Env.hpp"

#include <string>
#include <string_view>

namespace ostrel::process {

// A shell command's: the engine's variables without those whose names look secret, and inside
// the sandbox without those that name sockets.
util::Env shellEnvironment(const util::Env& env, bool sandboxed);

// An agent program's: the engine's variables without the API keys and without the variables by
// which an agent program would take itself for another one's child, then PATH as given.
util::Env agentEnvironment(const util::Env& env, const std::string& path);

// Whether a variable stays out of a command's environment because its name looks secret.
bool secretName(std::string_view name);

// Whether a variable names a socket that a sandboxed command must not find (session bus,
// SSH agent, X11, Wayland, docker, the runtime folder).
bool socketName(std::string_view name);

}  // namespace ostrel::process
