// cvtool language: the dominant language of a text.
#include <cstdio>
#include <span>
#include <string>

#include "../Command.hpp"
#include "StudioAudio/dictation/Dictation.hpp"

namespace language_command {
namespace {

int run(std::span<const std::string> args) {
  if (args.size() != 1) {
    std::fputs("usage: cvtool language TEXT\n  Prints the text's language code, or \"none\" (status 1).\n", stderr);
    return 2;
  }
  auto code = StudioAudio::Dictation::language(args[0]);
  std::puts(code ? code->c_str() : "none");
  return code ? 0 : 1;
}

CommandRegistration reg{Command{"language", "language TEXT", &run}};

}  // namespace
}  // namespace language_command
