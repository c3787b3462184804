/*
 * Prints each argument, read as seconds, as a date in wire text.
 */
#include "Command.hpp"

#include "Tandry/Text/TandryJSON.hpp"

#include <charconv>
#include <cstdio>

int formatDateCommand(const Arguments& arguments) {
  if (arguments.empty()) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  for (const auto& argument : arguments) {
    double seconds = 0;
    auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), seconds);
    // from_chars stops at the first character it cannot use, so "12x" reads 12 without an error
    // and only the end check refuses it. Lines for earlier arguments are already printed by then.
    if (error != std::errc() || end != argument.data() + argument.size()) {
      std::fprintf(stderr, "tandry-probe: %s is not a number of seconds\n", argument.c_str());
      return 1;
    }
    std::printf("%s\n", Tandry::TandryJSON::formatDate(Tandry::Date{seconds}).c_str());
  }
  return 0;
}
