// The main thread's share of one commit from the edit bar or the re-record strip on a one-hour,
// three-track episode: the edit stage's commit through the open episode (the step, the player's
// reload, the save handed to its writer), the timeline content rebuilt and handed to a canvas,
// and the screen's readings refreshed. The durable write runs off the main thread and is let
// finish outside the timing. Goal: under 8 ms, within half a 60 Hz frame.
#include "../model/HourEpisode.hpp"
#include "EditData.hpp"
#include "OpenEpisode.hpp"

#include "VezuveVor/document/Edit.hpp"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace VezuveVor;

// Stands for the canvas: it keeps what it is shown, as the canvas keeps its content.
class KeptCanvas : public QObject, public Corvane::TimelineView {
  Q_OBJECT
  Q_INTERFACES(Corvane::TimelineView)
 public:
  Corvane::TimelineContent shown;
  void show(const Corvane::TimelineContent& content) override { shown = content; }
  void revealPlayhead(std::int64_t) override {}
};

struct Stage {
  QTemporaryDir dir;
  std::shared_ptr<Corvane::OpenEpisode> episode;
  std::unique_ptr<Corvane::EditData> edit;
  KeptCanvas canvas;

  Stage() {
    Corvane::OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
      return AudioCore::Engine::fake(std::move(sources), std::move(main));
    });
    Episode e = hourOfTakes();
    for (int i = 0; i < 20; ++i) e.cuts.push_back(Cut{i * 175 * framesPerSecond + 30 * framesPerSecond,
                                                      i * 175 * framesPerSecond + 32 * framesPerSecond});
    const std::filesystem::path package = dir.filePath(QStringLiteral("e.corvane")).toStdString();
    if (!EpisodePackage::create(package, e)) std::abort();
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(package.string()));
    QCoro::waitFor([&]() -> QCoro::Task<> {
      auto opened = co_await Corvane::OpenEpisode::open(url, {});
      episode = opened.episode;
    }());
    if (!episode) std::abort();
    edit = std::make_unique<Corvane::EditData>(episode, nullptr);
    edit->timeline().setCanvas(&canvas);
  }
  ~Stage() {
    edit.reset();
    QCoro::waitFor(Corvane::OpenEpisode::allWritten());
  }
};

// A cut and its restoring, as "Remove what's marked" and "Undo the cuts" commit them.
void BM_CommitFromTheBar(benchmark::State& state) {
  Stage stage;
  const Cut cut{45 * 60 * framesPerSecond, 45 * 60 * framesPerSecond + framesPerSecond};
  bool cutting = true;
  for (auto _ : state) {
    const Edit edit = cutting ? Edit::cut(cut) : Edit::uncut(cut);
    if (!stage.edit->commit(Edit::batch({edit}), cutting ? Corvane::Change::removeMarked : Corvane::Change::restore))
      std::abort();
    benchmark::DoNotOptimize(stage.edit->bar());
    cutting = !cutting;
    state.PauseTiming();
    QCoro::waitFor(Corvane::OpenEpisode::allWritten());
    state.ResumeTiming();
  }
  state.counters["placements"] = double(stage.canvas.shown.placements.size());
}
BENCHMARK(BM_CommitFromTheBar)->Unit(benchmark::kMillisecond)->Iterations(40);

// A take placed as the strip places it: room made at the half hour, the take inserted there.
void BM_PlacingATakeFromTheStrip(benchmark::State& state) {
  Stage stage;
  const EntityID track = stage.episode->episode().tracks[0].id;
  for (auto _ : state) {
    state.PauseTiming();
    const EntityID source = EntityID::make('s');
    const Source recorded{source, Source::Kind::recording, "takes/" + source.value + ".caf", 1, 5 * framesPerSecond,
                          "", {}};
    const Episode& now = stage.episode->episode();
    const Take take{EntityID::make('k'), source, track, now.nextTakeStart(), 0, 5 * framesPerSecond, std::nullopt};
    const auto placed = now.placing(Edit::insert({recorded}, {take}, {}), 30 * 60 * framesPerSecond, std::nullopt);
    if (!placed) std::abort();
    state.ResumeTiming();
    if (!stage.edit->commit(*placed, Corvane::Change::record)) std::abort();
    benchmark::DoNotOptimize(stage.edit->screen());
    state.PauseTiming();
    QCoro::waitFor(Corvane::OpenEpisode::allWritten());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlacingATakeFromTheStrip)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

#include "EditCommitBench.moc"
