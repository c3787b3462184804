#pragma once
// `cvtool audio ...`: one command whose subcommands live in their own files and
// register themselves, like the top-level commands do.
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct AudioSubcommand {
  std::string_view name;   // second word, such as "take"
  std::string_view usage;  // without the leading "cvtool audio "
  int (*run)(std::span<const std::string> args);
};

std::vector<AudioSubcommand>& audioSubcommands();

struct AudioSubcommandRegistration {
  explicit AudioSubcommandRegistration(AudioSubcommand sub) { audioSubcommands().push_back(sub); }
};
