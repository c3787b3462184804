/*
 * Converts one position between raw and edited time for cuts given on the command line. The cut
 * list is parsed and checked in full before the map is built from it, then the position is parsed
 * and mapped in the direction the flag names. Both values are printed either way.
 */
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Command.hpp"
#include "VezuveVor/time/TimeMap.hpp"

namespace time_map_command {

using namespace VezuveVor;

namespace {

constexpr std::string_view usageLine = "timemap CUTS (--raw FRAME | --edited FRAME)";

int usage() {
  std::fprintf(stderr,
               "usage: cvtool %.*s\n"
               "  CUTS: START-END[,START-END...] in raw frames, ascending and apart (\"-\" for none)\n",
               int(usageLine.size()), usageLine.data());
  return 2;
}

// The whole text must be a number: "12a" and an empty text give none. Negative values pass here;
// cutsFrom refuses them for cuts itself.
std::optional<std::int64_t> frame(std::string_view text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "100-200,300-350": the cuts the map needs, each non-empty, none before 0, none touching.
std::optional<std::vector<Cut>> cutsFrom(std::string_view text) {
  std::vector<Cut> cuts;
  if (text == "-") return cuts;
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    // The search starts at the second character, so a leading minus belongs to the number: "-5-10"
    // splits into -5 and 10 and is then refused for starting before 0.
    std::size_t dash = item.find('-', 1);
    if (dash == std::string_view::npos) return std::nullopt;
    auto start = frame(item.substr(0, dash));
    auto end = frame(item.substr(dash + 1));
    if (!start || !end || *start < 0 || *start >= *end) return std::nullopt;
    // Equality is refused too: after 100-200 the next cut may start at 201, not at 200.
    if (!cuts.empty() && *start <= cuts.back().end) return std::nullopt;
    cuts.push_back(Cut{*start, *end});
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return cuts;
}

int run(std::span<const std::string> args) {
  if (args.size() != 3 || (args[1] != "--raw" && args[1] != "--edited")) return usage();
  auto cuts = cutsFrom(args[0]);
  if (!cuts) {
    std::fprintf(stderr, "cvtool: cuts must be START-END pairs, ascending, non-empty, apart and not before 0\n");
    return 2;
  }
  auto position = frame(args[2]);
  if (!position) {
    std::fprintf(stderr, "cvtool: \"%s\" is not a frame\n", args[2].c_str());
    return 2;
  }
  TimeMap map(std::move(*cuts));
  // The given position is printed unchanged and only the other one is computed.
  std::int64_t raw = args[1] == "--raw" ? *position : map.raw(*position);
  std::int64_t edited = args[1] == "--raw" ? map.edited(*position) : *position;
  std::printf("raw %lld\nedited %lld\n", static_cast<long long>(raw), static_cast<long long>(edited));
  return 0;
}

CommandRegistration reg{Command{"timemap", usageLine, &run}};

}  // namespace
}  // namespace time_map_command
