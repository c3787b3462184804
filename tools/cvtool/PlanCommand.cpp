#include <cstdio>
#include <string>

#include "Command.hpp"
#include "PackageOpening.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/mix/Plan.hpp"

namespace plan_command {

using namespace VezuveVor;

namespace {

// Prints the mix plan of the episode in a package folder, without voice activity.
int run(std::span<const std::string> args) {
  if (args.size() != 1) {
    std::fputs("usage: cvtool plan PACKAGE\n", stderr);
    return 2;
  }
  auto package = cvtool::openPackage(args[0]);
  if (!package) return 1;
  auto episode = package->read();
  if (!episode) {
    std::fprintf(stderr, "cvtool: %s\n", episode.error().description().c_str());
    return 1;
  }
  std::string text = episode->compile({}).description();
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

CommandRegistration reg{Command{"plan", "plan PACKAGE", &run}};

}  // namespace
}  // namespace plan_command
