/*
 * Prints the common request headers for the languages given.
 */
#include "Command.hpp"

#include "Tandry/Call/CommonHeaders.hpp"

#include <cstdio>
#include <optional>

int headersCommand(const Arguments& arguments) {
  // None and an empty list differ: none leaves the choice to commonHeaders, while emplace passes a
  // list with no languages.
  std::optional<std::vector<std::string>> languages;
  if (arguments.size() == 1 && arguments[0] == "--no-languages")
    languages.emplace();
  else if (!arguments.empty())
    languages = arguments;
  for (const auto& [name, value] : Tandry::commonHeaders(languages))
    std::printf("%s: %s\n", name.c_str(), value.c_str());
  return 0;
}
