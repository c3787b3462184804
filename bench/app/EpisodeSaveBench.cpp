// The main thread's share of saving a one-hour episode after a change (goal: under 16 ms, one
// display frame): the commit's work up to the durable write, which runs off the main thread, is
// timed alone; the write is then let finish outside the timing. A timeline drag's preview is
// timed too, and checked to start no save.
#include "../model/HourEpisode.hpp"
#include "OpenEpisode.hpp"

#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/EpisodeCoding.hpp"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace VezuveVor;

Episode hourEpisode() {
  Episode e = hourOfTakes();
  for (int i = 0; i < 20000; ++i) {
    e.cuts.push_back(Cut{i * 8000 + 1000, i * 8000 + 1100});
    e.marks.push_back(Mark{EntityID::make('m'), i % 2 ? Mark::Kind::marker : Mark::Kind::retake, i * 8000 + 500});
  }
  return e;
}

struct Opened {
  QTemporaryDir dir;
  std::shared_ptr<Corvane::OpenEpisode> episode;

  Opened() {
    Corvane::OpenEpisode::useEngines(
        [](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
          return AudioCore::Engine::fake(std::move(sources), std::move(main));
        });
    const std::filesystem::path package = dir.filePath(QStringLiteral("e.corvane")).toStdString();
    if (!EpisodePackage::create(package, hourEpisode())) std::abort();
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(package.string()));
    const Corvane::OpenEpisode::OnChange none;
    QCoro::waitFor([&]() -> QCoro::Task<> {
      auto opened = co_await Corvane::OpenEpisode::open(url, none);
      episode = opened.episode;
    }());
    if (!episode) std::abort();
  }
  ~Opened() { QCoro::waitFor(Corvane::OpenEpisode::allWritten()); }
};

void BM_CommitAndSaveOnTheMainThread(benchmark::State& state) {
  Opened opened;
  int n = 0;
  for (auto _ : state) {
    if (!opened.episode->apply(Edit::rename("Take " + std::to_string(++n)), Corvane::Change::rename)) std::abort();
    state.PauseTiming();
    QCoro::waitFor(Corvane::OpenEpisode::allWritten());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CommitAndSaveOnTheMainThread)->Unit(benchmark::kMillisecond)->Iterations(20);

// The encoding alone, which the commit does on the main thread.
void BM_EncodeTheDocument(benchmark::State& state) {
  const Episode e = hourEpisode();
  for (auto _ : state) benchmark::DoNotOptimize(EpisodeCoding::encode(e));
}
BENCHMARK(BM_EncodeTheDocument)->Unit(benchmark::kMillisecond);

// A drag's preview: the player gets the moved episode; nothing is written.
void BM_PreviewOfADrag(benchmark::State& state) {
  Opened opened;
  Episode moved = opened.episode->episode();
  std::int64_t shift = 0;
  const auto before = opened.episode->package().readFile(opened.episode->package().document());
  for (auto _ : state) {
    moved.takes[0].start = ++shift * 480;
    opened.episode->preview(moved);
  }
  QCoro::waitFor(Corvane::OpenEpisode::allWritten());
  if (opened.episode->package().readFile(opened.episode->package().document()) != before) std::abort();
  state.counters["saves"] = 0;
}
BENCHMARK(BM_PreviewOfADrag)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
