// Timeline geometry once per display frame: placing every block of a two-hour episode with
// 2,000 clips over 12 tracks, and hit-testing a press on it.
#include <benchmark/benchmark.h>

#include <random>

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/timeline/HitTest.hpp"
#include "VezuveVor/timeline/Lanes.hpp"
#include "VezuveVor/timeline/Placement.hpp"
#include "VezuveVor/timeline/Snapper.hpp"
#include "VezuveVor/time/TimeMap.hpp"
#include "VezuveVor/timeline/TimelineScale.hpp"

using namespace VezuveVor;

namespace {

constexpr std::int64_t twoHours = 2 * 3600 * framesPerSecond;
constexpr int voiceTracks = 4;
constexpr int otherTracks = 8;
constexpr int clipCount = 2000;
constexpr int takeCount = 240;  // one take every 30 seconds, spread over the voice tracks
constexpr int cutCount = 400;

EntityID id(char prefix, int n) { return EntityID{std::string(1, prefix) + "_" + std::to_string(n)}; }

Episode twoHourEpisode() {
  std::vector<Track> tracks;
  for (int i = 0; i < voiceTracks + otherTracks; ++i) {
    auto kind = i < voiceTracks ? Track::Kind::voice : (i % 2 ? Track::Kind::music : Track::Kind::sound);
    tracks.push_back(Track{id('t', i), kind, "", i % 8, 0, false, false});
  }
  Episode episode = Episode::init(EntityID{"e_bench"}, "Bench", 0, tracks);
  std::int64_t takeLength = twoHours / takeCount;
  for (int i = 0; i < takeCount; ++i) {
    episode.sources.push_back(
        Source{id('s', i), Source::Kind::recording, "takes/t.caf", 1, takeLength, "", std::nullopt});
    episode.takes.push_back(
        Take{id('k', i), id('s', i), id('t', i % voiceTracks), i * takeLength, 0, takeLength, std::nullopt});
  }
  // Short cuts spread evenly: ums and pauses taken out.
  std::int64_t cutGap = twoHours / cutCount;
  for (int i = 0; i < cutCount; ++i) episode.cuts.push_back(Cut{i * cutGap + 1000, i * cutGap + 13000});
  episode.sources.push_back(
      Source{EntityID{"s_music"}, Source::Kind::imported, "media/m.wav", 2, 480000, "", std::nullopt});
  std::mt19937_64 random(7);
  for (int i = 0; i < clipCount; ++i) {
    std::int64_t at = std::int64_t(random() % std::uint64_t(twoHours));
    Anchor anchor = i % 3 == 0 ? Anchor::voice(id('k', int(at / takeLength)), at % takeLength, std::nullopt, 0)
                               : Anchor::raw(at, 0);
    episode.clips.push_back(Clip{id('c', i),
                                 EntityID{"s_music"},
                                 id('t', voiceTracks + i % otherTracks),
                                 0,
                                 96000 + std::int64_t(random() % 200000),
                                 anchor,
                                 std::nullopt,
                                 false,
                                 std::nullopt,
                                 std::nullopt,
                                 0,
                                 {},
                                 Fade{4800, Curve::equalPower, 0, 0},
                                 Fade{9600, Curve::linear, 0, 0},
                                 0});
  }
  return episode;
}

const Episode& episode() {
  static const Episode built = twoHourEpisode();
  return built;
}

void placements(benchmark::State& state) {
  const Episode& e = episode();
  for (auto _ : state) benchmark::DoNotOptimize(placements(e));
  state.counters["blocks"] = double(placements(e).size());
}

void hitTest(benchmark::State& state) {
  const Episode& e = episode();
  auto placed = placements(e);
  auto lanes = Lanes::layout(e.tracks);
  auto scale = TimelineScale::fitting(twoHours, 1600, 20);
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> x(0, 1600), y(0, Lanes::height(lanes));
  for (auto _ : state) benchmark::DoNotOptimize(HitTest::hit(x(random), y(random), placed, lanes, scale));
}

void placeAndHit(benchmark::State& state) {
  const Episode& e = episode();
  auto lanes = Lanes::layout(e.tracks);
  auto scale = TimelineScale::fitting(twoHours, 1600, 20);
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> x(0, 1600), y(0, Lanes::height(lanes));
  for (auto _ : state) {
    auto placed = placements(e);
    benchmark::DoNotOptimize(HitTest::hit(x(random), y(random), placed, lanes, scale));
  }
}

void snapWhileDragging(benchmark::State& state) {
  const Episode& e = episode();
  auto placed = placements(e);
  TimeMap map(e.cuts);
  Snapper snapper(placed, Placement::Item::clip(id('c', 0)), twoHours / 2, map.joinFrames());
  std::mt19937_64 random(17);
  for (auto _ : state) benchmark::DoNotOptimize(snapper.snap(std::int64_t(random() % std::uint64_t(twoHours)), 4800));
}

}  // namespace

BENCHMARK(placements)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(hitTest)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(placeAndHit)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(snapWhileDragging)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
