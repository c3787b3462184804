/*
 * Builds a call from NAME=JSON words without sending it and prints its request target. Values are
 * added in the order given, and the first one refused ends the command with nothing on standard
 * output.
 */
#include "Command.hpp"

#include "Tandry/Call/TandryCall.hpp"

#include <cstdio>

int queryCommand(const Arguments& arguments) {
  std::string path = "/";
  std::size_t first = 0;
  if (arguments.size() >= 2 && arguments[0] == "--path") {
    path = arguments[1];
    first = 2;
  }
  Tandry::TandryCall call("Probe", "GET", path, {}, {}, false);
  for (std::size_t i = first; i < arguments.size(); ++i) {
    const auto& argument = arguments[i];
    // Only the first equals sign splits, so a="x=y" gives the name a and the value "x=y". The
    // value has to be JSON: a=x fails to parse, as text needs its quotes.
    auto equals = argument.find('=');
    if (equals == std::string::npos) {
      std::fprintf(stderr, "tandry-probe: %s is not NAME=JSON\n", argument.c_str());
      return 2;
    }
    auto value = Tandry::TandryJSON::parse(std::string_view(argument).substr(equals + 1));
    if (!value) {
      std::fprintf(stderr, "tandry-probe: %s: %s\n", argument.c_str(), value.error().message.c_str());
      return 1;
    }
    auto added = call.query(argument.substr(0, equals), *value);
    if (!added) {
      std::fprintf(stderr, "tandry-probe: %s: %s\n", argument.c_str(), added.error().message.c_str());
      return 1;
    }
  }
  std::printf("%s\n", call.target().c_str());
  return 0;
}
