// Makes the mix stage's window-test episode in a library folder and prints its path: each given
// recording as a take on a voice track of its own, one after another, and the starter music bed
// "sunday-loop" under them on the music track.
#include "StarterSound.hpp"

#include "AudioCore/FileWriter.hpp"
#include "StudioAudio/import/MediaImport.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <cstdio>
#include <ctime>
#include <filesystem>

using namespace VezuveVor;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: corvane-make-mix-episode LIBRARY TITLE RECORDING...\n");
    return 2;
  }
  const std::filesystem::path library = argv[1];
  std::filesystem::create_directories(library);
  const int voices = argc - 3;
  Episode episode = Episode::makeNew(argv[2], std::int64_t(std::time(nullptr)), voices);
  const auto url = library / (episode.id.value + ".corvane");
  const EpisodePackage package{url};
  if (!EpisodePackage::create(url, episode)) return 1;

  std::int64_t at = 0;
  for (int i = 0; i < voices; ++i) {
    auto source = StudioAudio::importAudio(argv[3 + i], package, Source::Kind::recording,
                                           std::filesystem::path(argv[3 + i]).stem().string(), 1.0, false);
    if (!source) return 1;
    const Take take{EntityID::make('k'), source->id, episode.tracks[std::size_t(i)].id, at, 0, source->frames,
                    std::nullopt};
    auto placed = episode.applying(Edit::insert({*source}, {take}, {}));
    if (!placed) return 1;
    episode = std::move(*placed);
    at += source->frames;
  }

  // The music bed, written from its synthesis and brought in as the library's sound.
  const Corvane::StarterSound bed = Corvane::StarterSound::sundayLoop;
  const auto wav = library / "sunday-loop.wav";
  const auto samples = bed.samples();
  auto writer = AudioCore::FileWriter::open(wav, AudioCore::FileWriter::Kind::Wav(), 1);
  if (!writer || !writer->write(samples.data(), std::int64_t(samples.size())) || !writer->close()) return 1;
  auto music = StudioAudio::importAudio(wav, package, Source::Kind::library, std::string(bed.rawValue()), 1.0, false);
  std::filesystem::remove(wav);
  if (!music) return 1;
  const auto& track = *std::ranges::find_if(episode.tracks, [](const Track& t) { return t.kind == Track::Kind::music; });
  const Clip clip{EntityID::make('c'), music->id, track.id, 0, music->frames, Anchor::start(0), std::nullopt,
                  false, std::nullopt, std::nullopt, -600, {}, Fade::none, Fade::none, 0};
  auto withMusic = episode.applying(Edit::insert({*music}, {}, {clip}));
  if (!withMusic || !package.write(*withMusic)) return 1;
  std::printf("%s\n", url.c_str());
  return 0;
}
