// Makes a new empty episode package with the given title in a library folder and prints its
// path: the window tests' fixture.
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <cstdio>
#include <ctime>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: corvane-make-episode LIBRARY TITLE\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  const auto episode = VezuveVor::Episode::makeNew(argv[2], std::int64_t(std::time(nullptr)), 1);
  const auto url = std::filesystem::path(argv[1]) / (episode.id.value + ".corvane");
  if (!VezuveVor::EpisodePackage::create(url, episode)) return 1;
  std::printf("%s\n", url.c_str());
  return 0;
}
