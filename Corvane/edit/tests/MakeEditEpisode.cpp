// Makes the edit stage's window-test episode in a library folder and prints its path: each given
// recording a take on a voice track of its own, one after another; with "--cut START END" (in
// seconds, any number of times) those stretches cut; with "--words" a transcript of evenly spread
// words, hesitations among them, for every recording. Without recordings the episode is empty.
#include "StudioAudio/import/MediaImport.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/words/Transcript.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using namespace VezuveVor;

namespace {

constexpr std::int64_t second = 48000;

// The words laid over a recording: a word every half second after the first, "um" every fifth.
Transcript wordsOver(std::int64_t frames) {
  static const char* said[] = {"So", "today", "we", "talk", "about", "radio", "at", "home", "and", "why"};
  Transcript transcript;
  transcript.language = "en";
  std::int64_t at = second / 2;
  for (int i = 0; at + second / 3 < frames; ++i, at += second / 2)
    transcript.words.push_back({i % 5 == 4 ? "um" : said[i % 10], at, at + second / 3, Transcript::Word::Kind::word, 0});
  return transcript;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: corvane-make-edit-episode LIBRARY TITLE [--cut START END]... [--words] [RECORDING...]\n");
    return 2;
  }
  const std::filesystem::path library = argv[1];
  std::vector<std::string> recordings;
  std::vector<Cut> cuts;
  bool words = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--words") == 0) {
      words = true;
    } else if (std::strcmp(argv[i], "--cut") == 0 && i + 2 < argc) {
      cuts.push_back({std::llround(std::stod(argv[i + 1]) * second), std::llround(std::stod(argv[i + 2]) * second)});
      i += 2;
    } else {
      recordings.push_back(argv[i]);
    }
  }
  std::filesystem::create_directories(library);
  Episode episode = Episode::makeNew(argv[2], std::int64_t(std::time(nullptr)), int(std::max<std::size_t>(recordings.size(), 1)));
  const auto url = library / (episode.id.value + ".corvane");
  const EpisodePackage package{url};
  if (!EpisodePackage::create(url, episode)) return 1;

  std::int64_t at = 0;
  for (std::size_t i = 0; i < recordings.size(); ++i) {
    auto source = StudioAudio::importAudio(recordings[i], package, Source::Kind::recording,
                                           std::filesystem::path(recordings[i]).stem().string(), 1.0, false);
    if (!source) return 1;
    const Take take{EntityID::make('k'), source->id, episode.tracks[i].id, at, 0, source->frames, std::nullopt};
    auto placed = episode.applying(Edit::insert({*source}, {take}, {}));
    if (!placed) return 1;
    episode = std::move(*placed);
    if (words && !package.write(wordsOver(source->frames), source->id)) return 1;
    at += source->frames;
  }
  for (const Cut& cut : cuts) {
    auto made = episode.applying(Edit::cut(cut));
    if (!made) return 1;
    episode = std::move(*made);
  }
  if (!package.write(episode)) return 1;
  std::printf("%s\n", url.c_str());
  return 0;
}
