/*
 * Creates an episode package or summarises an existing one; run picks the path from the first word
 * and the exact number of arguments. Creating builds the episode in memory, sweeps the target
 * folder, writes the package and then prints the document. Showing goes the other way, from a
 * file's bytes through the decoder to one line of counts. Exit status 2 means wrong usage, 1 a
 * reported failure.
 */
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Command.hpp"
#include "VezuveVor/document/EpisodeCoding.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/package/RunFolders.hpp"

namespace episode_command {

using namespace VezuveVor;
namespace fs = std::filesystem;

namespace {

int usage() {
  std::fputs("usage: cvtool episode new TITLE DIR | cvtool episode show FILE\n", stderr);
  return 2;
}

// A new package DIR/<episode id>.corvane with one voice track; prints its document.
int newEpisode(const std::string& title, const fs::path& folder) {
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  // The creation time is whole seconds since the system clock's epoch.
  Episode episode = Episode::makeNew(title, now.count(), 1);
  VezuveVor::RunFolders::sweepLibrary(folder);
  // The file name comes from the id, not the title, so characters in a title cannot affect the
  // path.
  fs::path url = folder / (episode.id.value + "." + std::string(EpisodePackage::pathExtension));
  auto package = EpisodePackage::create(url, episode);
  if (!package) {
    std::fprintf(stderr, "cvtool: %s\n", package.error().description().c_str());
    return 1;
  }
  // Encoded from the episode in memory, not read back from the new package.
  auto bytes = EpisodeCoding::encode(episode);
  if (!bytes) {
    std::fprintf(stderr, "cvtool: %s\n", bytes.error().description().c_str());
    return 1;
  }
  // Written by length, so the output does not depend on a terminating zero.
  std::fwrite(bytes->data(), 1, bytes->size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

// One line about the episode in FILE (an episode document or a package folder), or the error.
int showEpisode(const fs::path& path) {
  // A path that is not a folder, even one that does not exist, is taken as the document itself;
  // opening it then reports the failure.
  fs::path file = fs::is_directory(path) ? EpisodePackage{path}.document() : path;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cvtool: cannot read %s\n", file.c_str());
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto episode = EpisodeCoding::decode(bytes);
  if (!episode) {
    std::fprintf(stderr, "cvtool: %s\n", episode.error().description().c_str());
    return 1;
  }
  std::printf("%s \"%s\": format %lld, %zu tracks, %zu sources, %zu takes, %zu clips, %zu cuts, %zu marks, %zu parts\n",
              episode->id.value.c_str(), episode->title.c_str(), static_cast<long long>(episode->format),
              episode->tracks.size(), episode->sources.size(), episode->takes.size(), episode->clips.size(),
              episode->cuts.size(), episode->marks.size(), episode->rundown.parts.size());
  return 0;
}

int run(std::span<const std::string> args) {
  if (args.size() == 3 && args[0] == "new") return newEpisode(args[1], args[2]);
  if (args.size() == 2 && args[0] == "show") return showEpisode(args[1]);
  return usage();
}

CommandRegistration reg{Command{"episode", "episode new TITLE DIR\nepisode show FILE", &run}};

}  // namespace
}  // namespace episode_command
