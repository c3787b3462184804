#pragma once
#include "util/Env.hpp"
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::process {

// A prepared command: the program, its arguments, the working folder and the whole environment.
struct Command {
  std::filesystem::path program;
  std::vector<std::string> args;
  std::optional<std::filesystem::path> folder;
  util::Env env;
};

}  // namespace ostrel::process
