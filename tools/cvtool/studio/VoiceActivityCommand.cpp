// cvtool voiceactivity PACKAGE: the voice regions of every source a take uses, from the cache
// beside the peaks (made when missing or damaged), as JSON: source id -> [[start, end], ...].
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "../Command.hpp"
#include "StudioAudio/sound/VoiceActivity.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

namespace voice_activity_command {
namespace {

int run(std::span<const std::string> args) {
  if (args.size() != 1) {
    std::fputs("usage: cvtool voiceactivity PACKAGE\n", stderr);
    return 2;
  }
  const VezuveVor::EpisodePackage package{args[0]};
  auto episode = package.read();
  if (!episode) {
    std::fprintf(stderr, "cvtool: %s: %s\n", args[0].c_str(), episode.error().description().c_str());
    return 1;
  }
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [id, regions] : StudioAudio::VoiceActivity::all(*episode, package)) {
    auto& list = out[id.value] = nlohmann::json::array();
    for (const auto& r : regions) list.push_back({r.start, r.end});
  }
  std::printf("%s\n", out.dump().c_str());
  return 0;
}

CommandRegistration reg{Command{"voiceactivity", "voiceactivity PACKAGE", &run}};

}  // namespace
}  // namespace voice_activity_command
