/*
 * Prints one page of an episode's transcript and the clock time at which the next page starts.
 * Options are parsed before the package is opened. The words then pass through Spoken and Cleanup
 * into a ProducerReading, which selects the page from a start position and a word budget. Passing
 * the printed time back as --from continues the reading.
 */
#include <charconv>
#include <cstdio>
#include <string>

#include "Command.hpp"
#include "PackageWords.hpp"
#include "VezuveVor/words/Cleanup.hpp"
#include "VezuveVor/words/ProducerClock.hpp"
#include "VezuveVor/words/ProducerReading.hpp"

namespace read_command {

using namespace VezuveVor;

namespace {

int usage() {
  std::fputs("usage: cvtool read PACKAGE [--from CLOCK] [--words M]\n", stderr);
  return 2;
}

// One page of the episode as the Producer reads it, from an edited clock time (m:ss, h:mm:ss or
// seconds), with a budget of words; then the clock time of the next page, if any.
int run(std::span<const std::string> args) {
  if (args.empty()) return usage();
  std::int64_t from = 0;
  std::int64_t budget = 400;
  // Each option takes a value, so the loop moves in pairs and an option at the end without one is
  // a usage error.
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return usage();
    const std::string& value = args[i + 1];
    if (args[i] == "--from") {
      auto frames = ProducerClock::frames(value);
      if (!frames) {
        std::fprintf(stderr, "cvtool: \"%s\" is not a clock time\n", value.c_str());
        return 2;
      }
      from = *frames;
    } else if (args[i] == "--words") {
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), budget);
      // The number must use up the whole text: "400x" is refused, while 0 is accepted.
      if (error != std::errc() || end != value.data() + value.size() || budget < 0) {
        std::fprintf(stderr, "cvtool: \"%s\" is not a number of words\n", value.c_str());
        return 2;
      }
    } else {
      return usage();
    }
  }
  auto package = readPackageWords(args[0]);
  if (!package) return 1;
  const Episode& episode = package->episode;
  Spoken spoken(episode, package->transcripts);
  // Cleanup has to be built while spoken still holds its words; the next line moves both into the
  // reading.
  Cleanup cleanup(spoken, episode);
  ProducerReading reading(std::move(spoken), std::move(cleanup), episode.cuts);

  auto name = [&](const SpokenWord& word) {
    const Track* track = episode.track(word.track);
    std::string text = track && !track->name.empty() ? track->name : "Voice";
    // Speakers count from 0 and the first gets no suffix, so speaker 1 prints as "(speaker 2)".
    if (word.speaker != 0) text += " (speaker " + std::to_string(word.speaker + 1) + ")";
    return text;
  };
  auto page = reading.text(from, std::nullopt, budget, name);
  if (!page.text.empty()) std::printf("%s\n", page.text.c_str());
  if (page.next) std::printf("next %s\n", ProducerClock::text(*page.next).c_str());
  return 0;
}

CommandRegistration reg{Command{"read", "read PACKAGE [--from CLOCK] [--words M]", &run}};

}  // namespace
}  // namespace read_command
