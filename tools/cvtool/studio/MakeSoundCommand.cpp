// cvtool makesound PACKAGE [--amounts C,R,B,T,D,L,K]: makes (or finds) the studio sound of every voice
// source the episode processes, with its own amounts or those given; one JSON line per source.
#include <charconv>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "../Command.hpp"
#include "../SignalCancel.hpp"
#include "StudioAudio/sound/SoundMaking.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

namespace make_sound_command {
namespace {

using Amounts = VezuveVor::StudioSound::Amounts;

std::optional<Amounts> amountsOf(const std::string& text) {
  std::int64_t v[7];
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 7; ++i) {
    auto [next, error] = std::from_chars(at, end, v[i]);
    if (error != std::errc() || v[i] < 0 || v[i] > 1000000) return std::nullopt;
    at = next;
    if (i < 6) {
      if (at == end || *at != ',') return std::nullopt;
      ++at;
    }
  }
  if (at != end) return std::nullopt;
  return Amounts{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

int run(std::span<const std::string> args) {
  std::optional<Amounts> given;
  if (args.size() == 3 && args[1] == "--amounts") given = amountsOf(args[2]);
  if (!(args.size() == 1 || (args.size() == 3 && given))) {
    std::fputs("usage: cvtool makesound PACKAGE [--amounts C,R,B,T,D,L,K]\n", stderr);
    return 2;
  }
  const VezuveVor::EpisodePackage package{args[0]};
  auto episode = package.read();
  if (!episode) {
    std::fprintf(stderr, "cvtool: %s: %s\n", args[0].c_str(), episode.error().description().c_str());
    return 1;
  }
  cvtool::SignalCancel cancel;
  StudioAudio::SoundMaking::removeLeftovers(package);
  for (const auto& [source, own] : episode->studioSoundWork()) {
    const Amounts amounts = given.value_or(own);
    auto sound = StudioAudio::SoundMaking::make(source, amounts, package, {}, cancel.token());
    if (!sound) {
      if (sound.error().kind == StudioAudio::ExportError::Kind::cancelled) return 130;
      std::fprintf(stderr, "cvtool: %s: %s\n", source.id.value.c_str(), sound.error().description().c_str());
      return 1;
    }
    std::printf("%s\n", nlohmann::json{{"source", source.id.value},
                                       {"amounts", amounts.key()},
                                       {"file", sound->file.string()},
                                       {"lift", sound->lift}}
                            .dump()
                            .c_str());
  }
  return 0;
}

CommandRegistration reg{Command{"makesound", "makesound PACKAGE [--amounts C,R,B,T,D,L,K]", &run}};

}  // namespace
}  // namespace make_sound_command
