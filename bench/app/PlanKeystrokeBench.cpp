// A keystroke in a part of a 30-part plan (each part five points and a 300-word script): the main
// thread's work per key (goal: under 2 ms), which is the setter keeping the draft and the views'
// readings it sets off (the outline's rows, the part page, the read-aloud total); and the delayed
// store that follows a burst, whose durable write runs off the main thread and is let finish
// outside the timing.
#include "OpenEpisode.hpp"
#include "PlanBenchEpisode.hpp"
#include "PlanData.hpp"

#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QCoroTask>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace VezuveVor;

struct Planned {
  QTemporaryDir dir;
  std::shared_ptr<Corvane::OpenEpisode> episode;
  std::unique_ptr<Corvane::PlanData> plan;

  Planned() {
    Corvane::OpenEpisode::useEngines(
        [](std::shared_ptr<AudioCore::Sources>,
           AudioCore::Engine::MainExecutor) -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
          return std::unexpected(AudioCore::AudioError::device);
        });
    const Episode start = PlanBench::thirtyParts();
    auto made = EpisodePackage::create(dir.filePath(QStringLiteral("e.corvane")).toStdString(), start);
    if (!made) std::abort();
    episode = std::make_shared<Corvane::OpenEpisode>(*made, start, Corvane::OpenEpisode::Transcripts{}, nullptr);
    Corvane::Rehearsal::Input none;
    none.allowed = []() -> QCoro::Task<bool> { co_return false; };
    plan = std::make_unique<Corvane::PlanData>(episode, episode->episode().rundown.parts[15].id, nullptr, nullptr,
                                               std::make_unique<Corvane::Rehearsal>(none));
    plan->setWait([](std::chrono::milliseconds, std::function<void()>) {});  // stored by hand below
  }
  ~Planned() {
    plan.reset();
    QCoro::waitFor(Corvane::OpenEpisode::allWritten());
  }
};

void BM_KeystrokeWithTheViewsReadings(benchmark::State& state) {
  Planned planned;
  std::string title = "Part title";
  for (auto _ : state) {
    title += 'x';
    planned.plan->rename(title);
    benchmark::DoNotOptimize(planned.plan->outline());
    benchmark::DoNotOptimize(planned.plan->page());
    benchmark::DoNotOptimize(planned.plan->readAloudText());
  }
}
BENCHMARK(BM_KeystrokeWithTheViewsReadings)->Unit(benchmark::kMicrosecond);

void BM_DelayedStoreOnTheMainThread(benchmark::State& state) {
  Planned planned;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    planned.plan->rename("Stored " + std::to_string(++n));
    state.ResumeTiming();
    planned.plan->commit(false);
    state.PauseTiming();
    QCoro::waitFor(Corvane::OpenEpisode::allWritten());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DelayedStoreOnTheMainThread)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
