// cvtool soundcheck: the sound-check reading of a recording, as JSON.
#include <charconv>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "../Command.hpp"
#include "StudioAudio/recording/SoundCheckReading.hpp"

namespace sound_check_command {
namespace {

// Reads one recording with two frame counts, which options may replace, and prints the result as
// indented JSON. Bad arguments end with status 2, an unreadable recording with status 1.
int run(std::span<const std::string> args) {
  std::int64_t settle = 24000, quiet = 144000;
  if (args.empty()) {
    std::fputs("usage: cvtool soundcheck FILE [--settle FRAMES] [--quiet FRAMES]\n", stderr);
    return 2;
  }
  // Options and values are taken in pairs: i = 1 is a name and i = 2 its value, parsed straight
  // over the default; an unknown name leaves a null pointer and ends the command.
  for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
    std::int64_t* into = args[i] == "--settle" ? &settle : args[i] == "--quiet" ? &quiet : nullptr;
    const std::string& v = args[i + 1];
    if (into == nullptr || std::from_chars(v.data(), v.data() + v.size(), *into).ec != std::errc()) return 2;
  }
  const auto reading = StudioAudio::readSoundCheck(args[0], settle, quiet, "file", args[0]);
  if (!reading) {
    std::fputs("cvtool: the recording cannot be read\n", stderr);
    return 1;
  }
  std::printf("%s\n", reading->toJson().dump(2).c_str());
  return 0;
}

CommandRegistration reg{Command{"soundcheck", "soundcheck FILE [--settle FRAMES] [--quiet FRAMES]", &run}};

}  // namespace
}  // namespace sound_check_command
