/*
 * Tests the steps that turn recordings into an episode: sharing out progress by length, describing
 * a group of files, copying them, lining them up and adding them as tracks. The first tests work
 * on values in memory, and the last one writes real WAV files and runs the copy and the line-up on
 * them. Sources without a name of their own are named by their id, which keeps the track tests
 * short.
 */
#include "BringFiles.hpp"

#include "AudioCore/FileWriter.hpp"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace Corvane;
using VezuveVor::EntityID;
using VezuveVor::Episode;
using VezuveVor::EpisodePackage;
using VezuveVor::Source;
using VezuveVor::Take;
using VezuveVor::Track;
namespace fs = std::filesystem;

namespace {

// Nothing is written to disk here: the path under media/ is just a value. An empty name falls back
// to the id, so tests that don't look at names can leave it out.
Source source(const char* id, std::int64_t frames, std::string name = {}) {
  return {EntityID{id}, Source::Kind::imported, std::string("media/") + id + ".caf", 1, frames,
          name.empty() ? std::string(id) : std::move(name), std::nullopt};
}

}  // namespace

TEST(BringFiles, EachFileGetsAVoiceTrackOfItsOwn) {
  auto episode = Episode::makeNew("", 0, 1);
  const EntityID first = episode.tracks.front().id;
  for (std::size_t i = 0; i < 3; ++i) {
    // The result is a new episode, which is moved back so that the next file builds on the tracks
    // and takes of the one before. The index i tells which voice the file belongs to.
    auto added = BringFiles::adding(episode, source(i == 0 ? "s_a" : i == 1 ? "s_b" : "s_c", 48000), i, 100 * i);
    ASSERT_TRUE(added);
    episode = std::move(*added);
  }
  std::vector<const Track*> voices;
  for (const Track& track : episode.tracks)
    if (track.kind == Track::Kind::voice) voices.push_back(&track);
  ASSERT_EQ(voices.size(), 3u);
  // The first file fills the voice track the episode came with, and the later two get new tracks,
  // coloured by their index.
  EXPECT_EQ(voices[0]->id, first);
  EXPECT_EQ(voices[1]->color, 1);
  EXPECT_EQ(voices[2]->color, 2);
  ASSERT_EQ(episode.takes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The take is looked up by its track, so the test doesn't depend on the order of the takes.
    const auto take = std::find_if(episode.takes.begin(), episode.takes.end(),
                                   [&](const Take& t) { return t.track == voices[i]->id; });
    ASSERT_NE(take, episode.takes.end());
    // The starts are 0, 100 and 200 as passed in, while the end is the source's full 48000 frames.
    EXPECT_EQ(take->start, std::int64_t(100 * i));
    EXPECT_EQ(take->to, 48000);
    EXPECT_FALSE(take->part);
  }
}

// Each voice reads as its file's name on the timeline and in the transcript, not "Voice 1"; a
// track that was named already keeps its name.
TEST(BringFiles, EachVoiceTrackTakesItsFilesName) {
  auto episode = Episode::makeNew("", 0, 2);
  // The second voice is named before the files come in, and the first keeps the name it was made
  // with, which a file may replace.
  for (Track& track : episode.tracks)
    if (track.kind == Track::Kind::voice && track.id != episode.tracks.front().id) track.name = "Ben";
  // "ben-take 2.flac" lands on the track already called Ben and leaves that name alone. The other
  // two show that the ending is cut off: "Ana.wav" becomes "Ana".
  const char* names[] = {"Ana.wav", "ben-take 2.flac", "Cleo.m4a"};
  for (std::size_t i = 0; i < 3; ++i) {
    auto added = BringFiles::adding(episode, source(i == 0 ? "s_a" : i == 1 ? "s_b" : "s_c", 48000, names[i]), i, 0);
    ASSERT_TRUE(added);
    episode = std::move(*added);
  }
  std::vector<std::string> voices;
  for (const Track& track : episode.tracks)
    if (track.kind == Track::Kind::voice) voices.push_back(track.name);
  EXPECT_EQ(voices, (std::vector<std::string>{"Ana", "Ben", "Cleo"}));
}

TEST(BringFiles, SharesByLength) {
  const auto byLength = BringFiles::shares({60.0, 3600.0});
  // The share is 60 / (60 + 3600), about 0.016. The factor 0.8 is the part of the bar that copying
  // takes up.
  EXPECT_NEAR(0.8 * byLength[0], 0.8 * 60 / 3660, 1e-12);
  // One unknown length makes the weights equal, here 1/2 for each of the two, since the known 60 s
  // has nothing to be compared with.
  const auto equal = BringFiles::shares({60.0, std::nullopt});
  EXPECT_DOUBLE_EQ(equal[0], 0.5);
  // A length of zero counts as 0.001 s, so the file still gets a small share: 0.001 / 1.001.
  const auto tiny = BringFiles::shares({0.0, 1.0});
  EXPECT_NEAR(tiny[0], 0.001 / 1.001, 1e-12);
}

TEST(BringFiles, WhatTheFilesShare) {
  using Info = StudioAudio::RecordingInfo;
  const Bringing none = BringFiles::described({{"a"}}, {std::nullopt});
  EXPECT_FALSE(none.seconds);
  const Bringing shared = BringFiles::described({{"a", "b"}}, {Info{60, 48000, "Zoom"}, Info{90, 48000, "Zoom"}});
  EXPECT_EQ(shared.seconds, 90);
  EXPECT_EQ(shared.rate, 48000);
  EXPECT_EQ(shared.origin, QStringLiteral("Zoom"));
  // The file without details is passed over. The other two disagree on the rate, and one has no
  // origin, so both values stay empty while the longest length, 60 s, remains.
  const Bringing differ =
      BringFiles::described({{"a", "b", "c"}}, {Info{60, 48000, "Zoom"}, Info{10, 44100, std::nullopt}, std::nullopt});
  EXPECT_EQ(differ.seconds, 60);
  EXPECT_FALSE(differ.rate);
  EXPECT_FALSE(differ.origin);
}

TEST(BringFiles, WhatTheFilesShareCases) {
  using Info = StudioAudio::RecordingInfo;
  using Infos = std::vector<std::optional<Info>>;
  // An empty expected value means that the files have no common answer, or that none of them could
  // be read.
  struct Case {
    const char* name;
    Infos infos;
    std::optional<double> seconds;
    std::optional<double> rate;
    std::optional<QString> origin;
  };
  const std::nullopt_t no = std::nullopt;
  const QString zoom = QStringLiteral("Zoom");
  const Case cases[] = {
      {"the longest", {Info{30, 48000, "Zoom"}, Info{95, 48000, "Zoom"}, Info{60, 48000, "Zoom"}}, 95.0, 48000.0, zoom},
      {"rates differ", {Info{30, 48000, no}, Info{20, 44100, no}}, 30.0, no, no},
      {"one without an origin", {Info{30, 48000, "Zoom"}, Info{20, 48000, no}}, 30.0, 48000.0, no},
      {"origins differ", {Info{30, 48000, "Zoom"}, Info{20, 48000, "Tascam"}}, 30.0, 48000.0, no},
      {"an unreadable file is left out", {no, Info{12, 44100, "Zoom"}}, 12.0, 44100.0, zoom},
      {"none readable", {no, no}, no, no, no},
      {"empty", {}, no, no, no},
  };
  for (const Case& c : cases) {
    // The single name stays the same for every row, since just the details of the files decide
    // these three values.
    const Bringing bringing = BringFiles::described({{"a"}}, c.infos);
    EXPECT_EQ(bringing.seconds, c.seconds) << c.name;
    EXPECT_EQ(bringing.rate, c.rate) << c.name;
    EXPECT_EQ(bringing.origin, c.origin) << c.name;
  }
}

TEST(BringFiles, CopiesFollowTheirWeightsAndLineUpAndAStopEndsThem) {
  // Two recordings of one tone burst, the second started 0.1 s later.
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  const EpisodePackage package{root / "draft.corvane"};
  fs::create_directories(package.media());
  fs::create_directories(package.peaks());
  std::vector<fs::path> files;
  for (int n = 0; n < 2; ++n) {
    std::vector<float> samples(48000 * 4, 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // For n = 1 the clock is moved by 0.1 s, so frame 4800 of the second file holds what frame 0
      // of the first does. Loud stretches of 0.25 s repeat each 0.7 s, and the rising pitch makes
      // them differ from one another.
      const double t = double(i) / 48000 - 0.1 * n;
      samples[i] =
          float((std::fmod(std::max(t, 0.0), 0.7) < 0.25 ? 0.4 : 0.02) * std::sin(2 * M_PI * (200 + 40 * t) * t));
    }
    files.push_back(root / ("take" + std::to_string(n) + ".wav"));
    auto writer = AudioCore::FileWriter::open(files.back(), AudioCore::FileWriter::Kind::Wav(), 1);
    ASSERT_TRUE(writer && writer->write(samples.data(), std::int64_t(samples.size())) && writer->close());
  }
  std::vector<double> seen;
  // Two equal lengths give each file half of 0.8, so the bar has 0.4 to gain from each.
  auto sources =
      BringFiles::copy(files, package, BringFiles::shares({4.0, 4.0}), 0.8, [&](double p) { seen.push_back(p); }, {});
  ASSERT_TRUE(sources);
  ASSERT_EQ(sources->size(), 2u);
  ASSERT_FALSE(seen.empty());
  // The small margin allows for rounding in the sums. The sorted check below means the bar does
  // not move backwards.
  EXPECT_LE(seen.back(), 0.8 + 1e-9);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  const auto placed = BringFiles::lineUp(files, *sources, package, [](double) {}, {});
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->size(), 2u);

  std::stop_source stop;
  // The stop is asked for before the copy begins, so the result doesn't depend on timing. It has
  // to come back as cancelled and not as some other failure.
  stop.request_stop();
  const auto cancelled = BringFiles::copy(
      files, package, BringFiles::shares({4.0, 4.0}), 0.8, [](double) {}, stop.get_token());
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().kind, BringFiles::Failure::Kind::cancelled);
}
