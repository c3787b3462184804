// Building what the timeline draws (the edit stage's TimelineContent) for a one-hour episode of
// three voices in the shape of the scripted test episode: 24 takes, 16 clips, 20 cuts. Goal:
// under 1 ms a build, so the rebuild after each commit fits well inside one 60 Hz frame.
#include "EditData.hpp"

#include "VezuveVor/document/Episode.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace VezuveVor;

Episode hourOfThreeVoices() {
  Episode e = Episode::makeNew("An hour of three", 1700000000, 3);
  const std::int64_t take = 150 * framesPerSecond;  // 24 takes of 2.5 minutes: one hour
  for (int i = 0; i < 24; ++i) {
    const EntityID source = EntityID::make('s');
    e.sources.push_back(Source{source, Source::Kind::recording, "takes/" + source.value + ".caf", 1, take, "", {}});
    e.takes.push_back(Take{EntityID::make('k'), source, e.tracks[std::size_t(i % 3)].id, i * take, 0, take,
                           std::nullopt});
  }
  const EntityID& music = e.tracks[3].id;
  const EntityID& sound = e.tracks[4].id;
  for (int i = 0; i < 16; ++i) {
    const EntityID source = EntityID::make('s');
    const std::int64_t frames = (i < 8 ? 40 : 3) * framesPerSecond;
    e.sources.push_back(
        Source{source, Source::Kind::imported, "media/" + source.value + ".caf", 2, frames, "Sound " + std::to_string(i), {}});
    e.clips.push_back(Clip{EntityID::make('c'), source, i < 8 ? music : sound, 0, frames,
                           Anchor::raw(std::int64_t(i) * 220 * framesPerSecond, 0), std::nullopt, false, std::nullopt,
                           std::nullopt, 0, {}, Fade::none, Fade::none, -1200});
  }
  for (int i = 0; i < 20; ++i) {
    const std::int64_t at = std::int64_t(i) * 175 * framesPerSecond + 30 * framesPerSecond;
    e.cuts.push_back(Cut{at, at + 2 * framesPerSecond});
  }
  return e;
}

void BM_TimelineContent(benchmark::State& state) {
  const Episode episode = hourOfThreeVoices();
  if (!episode.problems().empty()) {
    state.SkipWithError(episode.problems().front().c_str());
    return;
  }
  const EpisodePackage package{"/tmp/bench.corvane"};
  const auto selection = Corvane::TimelineSelection::item(Placement::Item::clip(episode.clips[3].id));
  std::size_t placements = 0;
  for (auto _ : state) {
    const Corvane::TimelineContent content = Corvane::EditData::content(episode, package, selection);
    placements = content.placements.size();
    benchmark::DoNotOptimize(content);
  }
  state.counters["placements"] = double(placements);
}
BENCHMARK(BM_TimelineContent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
