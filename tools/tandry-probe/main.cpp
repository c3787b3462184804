#include "Command.hpp"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  std::string command = argv[1];
  Arguments arguments(argv + 2, argv + argc);
  if (command == "format-date") return formatDateCommand(arguments);
  if (command == "query") return queryCommand(arguments);
  if (command == "headers") return headersCommand(arguments);
  if (command == "config") return configCommand(arguments);
  if (command == "decode") return decodeCommand(arguments);
  if (command == "call") return callCommand(arguments);
  if (command == "signin") return signInCommand(arguments);
  if (command == "realtime") return realtimeCommand(arguments);
  if (command == "analytics") return analyticsCommand(arguments);
  std::fprintf(stderr, "tandry-probe: unknown command %s\n%s", command.c_str(), usage.data());
  return 2;
}
