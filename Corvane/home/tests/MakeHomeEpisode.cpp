// Makes an episode package for the home page's window tests and prints its path:
//   corvane-make-home-episode LIBRARY TITLE CREATED STAGE SECONDS [RELEASE|-] [WORD...]
// STAGE is recording (no take), editing (one voice take of SECONDS, none for 0), packaging (with notes),
// clips (with a scene video whose voice take is 38 s) or publishing (released at RELEASE, whole
// seconds since 1970). The words are transcribed a second apart from the take's start.
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  using namespace VezuveVor;
  if (argc < 6) {
    std::fprintf(stderr, "usage: corvane-make-home-episode LIBRARY TITLE CREATED STAGE SECONDS [RELEASE|-] [WORD...]\n");
    return 2;
  }
  const std::string stage = argv[4];
  const std::int64_t seconds = std::atoll(argv[5]);
  Episode episode = Episode::makeNew(argv[2], std::atoll(argv[3]), 1);
  const Source source{EntityID::make('s'), Source::Kind::recording, "takes/voice.caf", 1, seconds * 48'000, "Voice", {}};
  // No take at all for a length of 0 (a stage with a release time needs none).
  if (stage != "recording" && seconds > 0) {
    const Take take{EntityID::make('k'), source.id, episode.tracks.at(0).id, 0, 0, source.frames, std::nullopt};
    auto inserted = episode.applying(Edit::insert({source}, {take}, {}));
    if (!inserted) return 1;
    episode = std::move(*inserted);
  }
  if (stage == "packaging") episode.packaging.notes = "What we talked about.";
  if (stage == "clips") {
    SceneVideo scene{};
    scene.voice = SceneVideo::Voice{{EntityID::make('s'), Source::Kind::recording, "takes/scene.caf", 1, 38 * 48'000,
                                     "Scene", std::nullopt},
                                    {}};
    episode.scene = scene;
  }
  if (argc > 6 && std::string(argv[6]) != "-") episode.release.at = std::atoll(argv[6]);
  const EpisodePackage package{std::filesystem::path(argv[1]) / (episode.id.value + ".corvane")};
  std::filesystem::create_directories(argv[1]);
  if (!EpisodePackage::create(package.url, episode)) return 1;
  if (argc > 7) {
    std::vector<Transcript::Word> words;
    for (int i = 7; i < argc; ++i)
      words.push_back({argv[i], (i - 7) * 48'000, (i - 7) * 48'000 + 24'000, Transcript::Word::Kind::word, 0});
    if (!package.write(Transcript("en", words), source.id)) return 1;
  }
  std::printf("%s\n", package.url.c_str());
  return 0;
}
