#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One stagetool subcommand. Each command lives in its own file and registers itself with a
// static CommandRegistration, so commands are added without touching main.cpp.
struct Command {
  std::string_view name;   // first word, such as "said"
  std::string_view usage;  // one line per form, without the leading "stagetool "
  // Arguments after the command's name. Returns the process exit status.
  int (*run)(std::span<const std::string> args);
};

std::vector<Command>& commands();

struct CommandRegistration {
  explicit CommandRegistration(Command command) { commands().push_back(command); }
};
