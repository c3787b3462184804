// cvtool recover: finds a package's interrupted takes, repairs them, places them in the episode,
// saves it and removes their notes. Prints one line per note: "found SOURCE FRAMES TRACK START",
// "unreadable SOURCE", "unplaced SOURCE" or "refused NOTE". A take whose words were being heard
// while it recorded, or whose hearing was cut short after its stop, has the rest heard now (the
// best installed recogniser for their language), its transcript stored: "heard SOURCE WORDS".
#include <cstdio>
#include <string>

#include "../Command.hpp"
#include "StudioAudio/dictation/TakeHearing.hpp"
#include "StudioAudio/recording/Recovery.hpp"

namespace recover_command {

using namespace VezuveVor;
using StudioAudio::Recovery;

namespace {

int run(std::span<const std::string> args) {
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--list")) {
    std::fputs("usage: cvtool recover PACKAGE [--list]\n  --list repairs and lists, but changes no episode or note.\n",
               stderr);
    return 2;
  }
  const EpisodePackage package{args[0]};
  auto episode = package.read();
  if (!episode) {
    std::fprintf(stderr, "cvtool: %s\n", episode.error().description().c_str());
    return 1;
  }
  auto job = Recovery::find(package, *episode, [](std::int64_t done, std::int64_t total) {
    std::fprintf(stderr, "recovering %lld of %lld\n", static_cast<long long>(done), static_cast<long long>(total));
  });
  const Recovery::Pending pending = job.get();
  Episode placed = *episode;
  for (const auto& found : pending.found) {
    const auto& insert = std::get<Edit::Insert>(found.edit.value);
    std::printf("found %s %lld %s %lld\n", found.source.value.c_str(), static_cast<long long>(insert.sources[0].frames),
                insert.takes[0].track.value.c_str(), static_cast<long long>(insert.takes[0].start));
    if (auto next = placed.applying(found.edit)) placed = std::move(*next);
  }
  for (const auto& id : pending.unreadable) std::printf("unreadable %s\n", id.value.c_str());
  for (const auto& id : pending.unplaced) std::printf("unplaced %s\n", id.value.c_str());
  for (const auto& name : pending.refused) std::printf("refused %s\n", name.c_str());
  if (args.size() == 2) return 0;
  if (!pending.found.empty()) {
    if (auto saved = package.write(placed); !saved) {
      std::fprintf(stderr, "cvtool: %s\n", saved.error().description().c_str());
      return 1;
    }
    for (const auto& found : pending.found) Recovery::finish(found.source, package);
  }
  using StudioAudio::TakeHearing;
  for (const auto& source : TakeHearing::unfinished(package, placed)) {
    auto stored = TakeHearing::recover(package, source, StudioAudio::Models::Store::user());
    if (stored) {
      std::printf("heard %s %zu\n", source.id.value.c_str(), stored->words.size());
      continue;
    }
    if (stored.error().kind == TakeHearing::Unstored::Kind::unwritten) {
      std::fprintf(stderr, "cvtool: %s\n", stored.error().reason.c_str());
      return 1;
    }
    const std::string& reason = stored.error().reason;
    std::fprintf(stderr, "cvtool: the rest of %s cannot be heard%s%s\n", source.id.value.c_str(),
                 reason.empty() ? "" : ": ", reason.c_str());
  }
  return 0;
}

CommandRegistration reg{Command{"recover", "recover PACKAGE [--list]", &run}};

}  // namespace
}  // namespace recover_command
