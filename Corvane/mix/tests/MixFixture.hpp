#pragma once
// Episodes for the mix model: voices spoken by espeak-ng and brought to 48 kHz by sox, imported
// into a package in a temporary folder as takes on voice tracks, music clips of starter sounds
// and imported files, and the episode opened over the engine's fake output.
#include "EpisodeTesting.hpp"
#include "Finished.hpp"
#include "MixData.hpp"
#include "OpenEpisode.hpp"
#include "StarterSound.hpp"
#include "StudioTestSupport.hpp"

#include "AudioCore/FileWriter.hpp"

#include "StudioAudio/import/MediaImport.hpp"
#include "VezuveVor/document/Edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace MixTesting {

namespace fs = std::filesystem;

// A phrase spoken once per test program and kept as 48 kHz mono WAV; none without the tools.
inline std::optional<fs::path> spoken(const std::string& name, const std::string& voice, const std::string& words) {
  static StudioTest::TempDir cache;
  static std::map<std::string, std::optional<fs::path>> made;
  if (const auto found = made.find(name); found != made.end()) return found->second;
  const fs::path raw = cache.path / (name + "-raw.wav");
  const fs::path wav = cache.path / (name + ".wav");
  const std::string command = "espeak-ng -v " + voice + " -s 150 -w " + StudioTest::quoted(raw) + " '" + words +
                              "' 2>/dev/null && sox " + StudioTest::quoted(raw) + " -r 48000 -c 1 -b 16 " +
                              StudioTest::quoted(wav) + " pad 0.3 0.3 2>/dev/null";
  auto& entry = made[name];
  if (std::system(command.c_str()) == 0 && fs::exists(wav)) entry = wav;
  return entry;
}

inline const std::string hostWords =
    "Welcome back to the show. Today we talk about making radio at home, with one microphone and a quiet room.";
inline const std::string guestWords =
    "Thanks for having me. I started recording in a cupboard full of coats, and it sounded better than any studio.";

inline VezuveVor::Clip musicClip(const VezuveVor::EntityID& source, const VezuveVor::EntityID& track, int duck) {
  return {VezuveVor::EntityID::make('c'), source, track, 0, 48000, VezuveVor::Anchor::start(0), std::nullopt, false,
          std::nullopt, std::nullopt, 0, {}, VezuveVor::Fade::none, VezuveVor::Fade::none, duck};
}

// An episode package with `voices` voice tracks (and the music and sound tracks of a new one),
// opened once `open()` is called. Settings start as none.
struct MixEpisode {
  StudioTest::TempDir dir;
  VezuveVor::EpisodePackage package{dir.path / "mix.corvane"};
  VezuveVor::Episode episode;

  explicit MixEpisode(int voices = 2) : episode(VezuveVor::Episode::makeNew("Mix", 0, voices)) {
    Corvane::OpenEpisode::useEngines(EpisodeTesting::fakeOutput());
    episode.sound.reset();
    EXPECT_TRUE(VezuveVor::EpisodePackage::create(package.url, episode));
  }
  // The episode's last saves end before its folder goes.
  ~MixEpisode() { CorvaneTesting::finished(Corvane::OpenEpisode::allWritten()); }
  MixEpisode(const MixEpisode&) = delete;
  MixEpisode& operator=(const MixEpisode&) = delete;

  const VezuveVor::Track& track(std::size_t lane) const { return episode.tracks.at(lane); }
  VezuveVor::EntityID musicTrack() const {
    for (const auto& track : episode.tracks)
      if (track.kind == VezuveVor::Track::Kind::music) return track.id;
    return {};
  }

  void apply(const VezuveVor::Edit& edit) {
    auto next = episode.applying(edit);
    ASSERT_TRUE(next) << next.error().text;
    episode = std::move(*next);
  }

  // The recording imported as a take on the track of this lane, at `start` frames.
  void take(const fs::path& file, std::size_t lane, std::int64_t start = 0) {
    auto source =
        StudioAudio::importAudio(file, package, VezuveVor::Source::Kind::recording, file.stem().string(), 1.0, false);
    ASSERT_TRUE(source);
    const VezuveVor::Take take{VezuveVor::EntityID::make('k'), source->id, track(lane).id, start, 0, source->frames,
                               std::nullopt};
    apply(VezuveVor::Edit::insert({*source}, {take}, {}));
  }
  // `seconds` of quiet tone, imported as a take on the track of this lane.
  void tone(const std::string& name, int seconds, std::size_t lane) {
    const fs::path wav = dir.path / (name + ".wav");
    std::vector<float> samples(std::size_t(48000 * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.1f * float(std::sin(double(i) * 0.0576));
    auto writer = AudioCore::FileWriter::open(wav, AudioCore::FileWriter::Kind::Wav(), 1);
    ASSERT_TRUE(writer && writer->write(samples.data(), std::int64_t(samples.size())) && writer->close());
    take(wav, lane);
  }
  // A take without a file: enough for what the model reads of the document.
  void silentTake(std::size_t lane, std::int64_t frames = 48000) {
    const VezuveVor::Source source{VezuveVor::EntityID::make('s'), VezuveVor::Source::Kind::recording, "media/none.wav",
                                   1, frames, "none", std::nullopt};
    const VezuveVor::Take take{VezuveVor::EntityID::make('k'), source.id, track(lane).id, 0, 0, frames, std::nullopt};
    apply(VezuveVor::Edit::insert({source}, {take}, {}));
  }
  // A music clip of a source named `name` (a starter sound's identifier or a file name).
  VezuveVor::EntityID music(const std::string& name, int duck = 0, std::optional<VezuveVor::EntityID> of = {}) {
    VezuveVor::EntityID id = of.value_or(VezuveVor::EntityID::make('s'));
    std::vector<VezuveVor::Source> sources;
    if (!of)
      sources.push_back({id, VezuveVor::Source::Kind::library, "media/" + name, 2, 48000, name, std::nullopt});
    apply(VezuveVor::Edit::insert(sources, {}, {musicClip(id, musicTrack(), duck)}));
    return id;
  }

  // A music clip of a starter sound's own audio, imported as the library's sound.
  void bed(Corvane::StarterSound sound, int duck = 0) {
    const fs::path wav = dir.path / (std::string(sound.rawValue()) + ".wav");
    const auto samples = sound.samples();
    auto writer = AudioCore::FileWriter::open(wav, AudioCore::FileWriter::Kind::Wav(), 1);
    ASSERT_TRUE(writer && writer->write(samples.data(), std::int64_t(samples.size())) && writer->close());
    auto source =
        StudioAudio::importAudio(wav, package, VezuveVor::Source::Kind::library, std::string(sound.rawValue()), 1.0, false);
    ASSERT_TRUE(source);
    auto clip = musicClip(source->id, musicTrack(), duck);
    clip.sourceLength = source->frames;
    apply(VezuveVor::Edit::insert({*source}, {}, {clip}));
  }

  std::shared_ptr<Corvane::OpenEpisode> open() {
    EXPECT_TRUE(package.write(episode));
    return std::make_shared<Corvane::OpenEpisode>(package, episode, Corvane::OpenEpisode::Transcripts{}, nullptr);
  }
};

// Spoken host and guest on the first two voice tracks; skips the test without espeak-ng or sox.
#define MIX_SPOKEN_OR_SKIP(fixture)                                                                      \
  do {                                                                                                   \
    const auto host = MixTesting::spoken("host", "en-us", MixTesting::hostWords);                        \
    const auto guest = MixTesting::spoken("guest", "en-gb+f3", MixTesting::guestWords);                  \
    if (!host || !guest) GTEST_SKIP() << "espeak-ng or sox is missing";                                  \
    (fixture).take(*host, 0);                                                                            \
    (fixture).take(*guest, 1, 48000 * 8);                                                                \
  } while (false)

}  // namespace MixTesting
