// What Studio sound costs the main thread after an edit: SoundWorks::update on a one-hour episode
// of six voices (each one recording cut into ten takes, 16 clips of music and sound, 20 cuts),
// beside computing the episode's Studio sound work alone, the floor of any update. Goal: under
// 1 ms an update. Cases: an edit that leaves the wants as they were (a clip's level), and one that
// changes them (the strength), with a step in flight that the change cancels.
#include "SoundWorks.hpp"

#include "VezuveVor/document/Episode.hpp"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <thread>

namespace {

using namespace VezuveVor;

Episode hourOfSixVoices() {
  Episode e = Episode::makeNew("An hour of six", 1700000000, 6);
  const std::int64_t hour = 3600 * framesPerSecond;
  const std::int64_t piece = hour / 10;
  for (std::size_t voice = 0; voice < 6; ++voice) {
    const EntityID source = EntityID::make('s');
    e.sources.push_back(Source{source, Source::Kind::recording, "takes/" + source.value + ".caf", 1, hour, "", {}});
    for (int i = 0; i < 10; ++i)
      e.takes.push_back(
          Take{EntityID::make('k'), source, e.tracks[voice].id, 0, i * piece, (i + 1) * piece, std::nullopt});
  }
  const EntityID& music = e.tracks[6].id;
  const EntityID& sound = e.tracks[7].id;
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
  e.sound = StudioSound::standard();
  return e;
}

// A maker whose steps wait until they are stopped: the run stays in flight while updates come.
Corvane::SoundWorks::Maker waiting() {
  const auto wait = [](const std::stop_token& stop) {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  return {[wait](const Source&, const EpisodePackage&, const Corvane::SoundWorks::Progress&,
                 std::stop_token stop) -> std::expected<void, StudioAudio::ExportError> {
            wait(stop);
            return std::unexpected(StudioAudio::ExportError::cancel());
          },
          [wait](const Source&, const StudioSound::Amounts&, const EpisodePackage&,
                 const Corvane::SoundWorks::Progress&,
                 std::stop_token stop) -> std::expected<StudioAudio::MadeSound, StudioAudio::ExportError> {
            wait(stop);
            return std::unexpected(StudioAudio::ExportError::cancel());
          }};
}

void BM_StudioSoundWorkAlone(benchmark::State& state) {
  const Episode episode = hourOfSixVoices();
  if (!episode.problems().empty()) {
    state.SkipWithError(episode.problems().front().c_str());
    return;
  }
  std::size_t wants = 0;
  for (auto _ : state) {
    const auto work = episode.studioSoundWork();
    wants = work.size();
    benchmark::DoNotOptimize(work);
  }
  state.counters["wants"] = double(wants);
}
BENCHMARK(BM_StudioSoundWorkAlone)->Unit(benchmark::kMicrosecond);

void BM_UpdateAfterAnEditThatKeepsTheWants(benchmark::State& state) {
  const Episode before = hourOfSixVoices();
  if (!before.problems().empty()) {
    state.SkipWithError(before.problems().front().c_str());
    return;
  }
  Episode after = before;
  after.clips[3].level = -600;
  Corvane::SoundWorks works(EpisodePackage{"/tmp/bench-sound.corvane"}, waiting());
  works.update(before);
  bool flip = false;
  for (auto _ : state) {
    works.update(flip ? before : after);
    flip = !flip;
  }
  works.close();
}
BENCHMARK(BM_UpdateAfterAnEditThatKeepsTheWants)->Unit(benchmark::kMicrosecond);

void BM_UpdateAfterAnEditThatChangesTheWants(benchmark::State& state) {
  const Episode before = hourOfSixVoices();
  if (!before.problems().empty()) {
    state.SkipWithError(before.problems().front().c_str());
    return;
  }
  Episode after = before;
  after.sound->strength = 90;
  Corvane::SoundWorks works(EpisodePackage{"/tmp/bench-sound.corvane"}, waiting());
  works.update(before);
  bool flip = false;
  for (auto _ : state) {
    works.update(flip ? before : after);
    flip = !flip;
  }
  works.close();
}
BENCHMARK(BM_UpdateAfterAnEditThatChangesTheWants)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
