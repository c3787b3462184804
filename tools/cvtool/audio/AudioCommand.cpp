/*
 * Keeps the list of audio subcommands and hands the arguments after the subcommand's name to the
 * matching entry.
 */
#include "AudioCommand.hpp"

#include <algorithm>
#include <cstdio>

#include "../Command.hpp"

std::vector<AudioSubcommand>& audioSubcommands() {
  // Created on first use, so registrations in other source files can add to it during static
  // initialisation, whatever order those files start in.
  static std::vector<AudioSubcommand> all;
  return all;
}

namespace audio_command {
namespace {

int usage() {
  // A sorted copy; the list itself keeps its registration order.
  auto sorted = audioSubcommands();
  std::ranges::sort(sorted, {}, &AudioSubcommand::name);
  std::fputs("usage:\n", stderr);
  for (const auto& s : sorted) std::fprintf(stderr, "  cvtool audio %.*s\n", int(s.usage.size()), s.usage.data());
  return 2;
}

int run(std::span<const std::string> args) {
  if (args.empty()) return usage();
  for (const auto& s : audioSubcommands())
    if (s.name == args[0]) return s.run(args.subspan(1));
  std::fprintf(stderr, "cvtool: unknown audio command \"%s\"\n", args[0].c_str());
  return usage();
}

CommandRegistration reg{Command{"audio", "audio SUBCOMMAND ... (cvtool audio for the list)", &run}};

}  // namespace
}  // namespace audio_command
