#include "Command.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

std::vector<Command>& commands() {
  static std::vector<Command> all;
  return all;
}

static void printUsage(std::FILE* to) {
  std::fputs("usage:\n", to);
  auto sorted = commands();
  std::ranges::sort(sorted, {}, &Command::name);
  for (const auto& command : sorted) {
    std::string_view usage = command.usage;
    while (!usage.empty()) {
      auto end = usage.find('\n');
      std::fprintf(to, "  stagetool %.*s\n", int(usage.substr(0, end).size()), usage.data());
      usage = end == std::string_view::npos ? std::string_view{} : usage.substr(end + 1);
    }
  }
}

int main(int argc, char** argv) {
  // The studio's models run their file work from an event loop.
  QCoreApplication application(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "help") {
    printUsage(args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  for (const auto& command : commands())
    if (command.name == args[0]) return command.run(std::span(args).subspan(1));
  std::fprintf(stderr, "stagetool: unknown command \"%s\"\n", args[0].c_str());
  printUsage(stderr);
  return 2;
}
