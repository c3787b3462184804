// cvtool lineup FILE...: where each take lies on one time line, with the measured pairs, as JSON.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "../Command.hpp"
#include "../SignalCancel.hpp"
#include "StudioAudio/sound/RecordingLineUp.hpp"

namespace line_up_command {
namespace {

int run(std::span<const std::string> args) {
  if (args.empty()) {
    std::fputs("usage: cvtool lineup TAKE...\n", stderr);
    return 2;
  }
  std::vector<std::filesystem::path> files(args.begin(), args.end());
  cvtool::SignalCancel cancel;
  auto result = StudioAudio::lineUp(files, cancel.token());
  if (!result) {
    if (result.error().cancelled) {
      std::fputs("cvtool: stopped\n", stderr);
      return 130;
    }
    std::fprintf(stderr, "cvtool: %s: the take cannot be opened or read\n", args[result.error().file].c_str());
    return 1;
  }
  nlohmann::json out{{"placed", nlohmann::json::array()}, {"pairs", nlohmann::json::array()}};
  for (const auto& p : result->placed)
    out["placed"].push_back({{"start", p.start}, {"speed", p.speed}, {"linedUp", p.linedUp}});
  for (const auto& p : result->pairs)
    out["pairs"].push_back(
        {{"first", p.first}, {"second", p.second}, {"offset", p.offset}, {"speed", p.speed}, {"agreed", p.agreed}});
  std::printf("%s\n", out.dump(2).c_str());
  return 0;
}

CommandRegistration reg{Command{"lineup", "lineup TAKE...", &run}};

}  // namespace
}  // namespace line_up_command
