#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace Tandry::Testing {

// A helper program of the tests (a scripted backend) with pipes on its standard input and output.
struct ScriptProcess {
  pid_t child = -1;
  std::FILE* to = nullptr;
  std::FILE* from = nullptr;
};

// Starts args[0], looked up on the PATH, with the arguments; empty when it started, else why not.
std::string startScript(const std::vector<std::string>& args, ScriptProcess& process);

}  // namespace Tandry::Testing
