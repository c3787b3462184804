/*
 * Builds an ID3 tag from a package and writes it to a file of its own. Options are checked first,
 * then the package is opened and read, its cuts become a time map, and the chapters are turned
 * into millisecond ranges. The output file is opened only after the tag has been encoded, so an
 * earlier failure leaves an existing file untouched.
 */
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "Command.hpp"
#include "PackageOpening.hpp"
#include "TagInputs.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/show/ID3Tag.hpp"
#include "VezuveVor/time/TimeMap.hpp"

namespace id3_command {

using namespace VezuveVor;

namespace {

int usage() {
  std::fputs("usage: cvtool id3 PACKAGE OUT.id3 [--show NAME] [--number N] [--cover FILE]\n", stderr);
  return 2;
}

// Milliseconds of an edited position, or none beyond what the tag's 32-bit times hold.
std::optional<std::uint32_t> milliseconds(std::int64_t frames) {
  // There are 48 frames to a millisecond and the division rounds down: 48000 frames give 1000 ms,
  // 95 give 1. Negative positions count as 0.
  std::int64_t ms = std::max<std::int64_t>(frames, 0) / 48;
  if (ms > std::int64_t(std::numeric_limits<std::uint32_t>::max())) return std::nullopt;
  return std::uint32_t(ms);
}

// The ID3v2.3 tag of a package's episode: its title, the chapters on the edited time line (each
// ending where the next begins, the last where the last take ends), and what the options add.
int run(std::span<const std::string> args) {
  // Two paths and then option-value pairs, so the count must be even: one option makes four
  // arguments.
  if (args.size() < 2 || args.size() % 2 != 0) return usage();
  ID3Tag tag;
  for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
    const std::string& value = args[i + 1];
    if (args[i] == "--show") {
      tag.show = value;
    } else if (args[i] == "--number") {
      tag.number = episodeNumber(value);
      if (!tag.number) return usage();
    } else if (args[i] == "--cover") {
      auto picture = coverPicture(value);
      if (!picture) {
        std::fprintf(stderr, "cvtool: %s\n", picture.error().c_str());
        return 1;
      }
      tag.cover = std::move(*picture);
    } else {
      return usage();
    }
  }
  auto package = cvtool::openPackage(args[0]);
  if (!package) return 1;
  auto episode = package->read();
  if (!episode) {
    std::fprintf(stderr, "cvtool: %s: %s\n", args[0].c_str(), episode.error().description().c_str());
    return 1;
  }
  // An empty episode title falls back to the first packaging title, if there is one.
  tag.title =
      !episode->title.empty() || episode->packaging.titles.empty() ? episode->title : episode->packaging.titles.front();
  TimeMap map(episode->cuts);
  std::int64_t end = 0;
  // The maximum over all takes, since the last take in the list need not end last. Take ends are
  // raw positions and go through the map to match the edited time line.
  for (const Take& take : episode->takes) end = std::max(end, map.edited(take.start + take.to));
  auto chapters = episode->chapters();
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    auto start = milliseconds(chapters[i].at);
    // A last chapter that starts after the end of all takes gets zero length instead of a stop
    // before its start.
    auto stop = milliseconds(i + 1 < chapters.size() ? chapters[i + 1].at : std::max(end, chapters[i].at));
    if (!start || !stop) {
      std::fputs("cvtool: a chapter lies beyond the tag's 32-bit milliseconds\n", stderr);
      return 1;
    }
    tag.chapters.push_back({chapters[i].title, *start, *stop});
  }
  auto bytes = tag.bytes();
  if (!bytes) {
    std::fprintf(stderr, "cvtool: %s\n", bytes.error().c_str());
    return 1;
  }
  std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
  // Flushing brings out write errors still held back by the buffer, before success is printed.
  if (!out.flush()) {
    std::fprintf(stderr, "cvtool: cannot write %s\n", args[1].c_str());
    return 1;
  }
  std::printf("%zu bytes, %zu chapters\n", bytes->size(), tag.chapters.size());
  return 0;
}

CommandRegistration reg{Command{"id3", "id3 PACKAGE OUT.id3 [--show NAME] [--number N] [--cover FILE]", &run}};

}  // namespace
}  // namespace id3_command
