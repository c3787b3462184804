// The main thread's work on the record stage while a take of 8 sources runs: the meter cycle
// (every 50 ms) and the take watch (every 100 ms) over the studio recorder on the engine's fake
// capture, measured per 50 ms window with the frame-timing monitor. Prints the 99th percentile
// and the largest window beside the goal of 0.5 ms (a thirtieth of a 60 Hz frame).
#include "Measure.hpp"
#include "OpenEpisode.hpp"
#include "RecordBenchInput.hpp"
#include "RecordData.hpp"
#include "StudioRecorder.hpp"

#include "VezuveVor/document/Episode.hpp"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace Corvane;

namespace {

constexpr int sources = 8;
constexpr double goalMs = 0.5;

QCoro::Task<> run(std::filesystem::path folder, int seconds) {
  const auto package = folder / "bench.corvane";
  if (!VezuveVor::EpisodePackage::create(package, VezuveVor::Episode::makeNew("Bench", 0, 1))) {
    std::puts("the package could not be made");
    QCoreApplication::exit(1);
    co_return;
  }
  OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> s, AudioCore::Engine::MainExecutor main) {
    return AudioCore::Engine::fake(std::move(s), std::move(main));
  });
  auto opened = co_await OpenEpisode::open(QUrl::fromLocalFile(QString::fromStdString(package.string())), {});
  const RecordInput input = RecordBench::fakeSources(sources);
  auto* record = new RecordData(opened.episode, nullptr, input, RecordData::State::ready(), qApp);
  record->appear();
  co_await record->start();
  if (record->state() != RecordData::State::recording()) {
    std::printf("the take did not start: %s\n", record->messageText().toUtf8().constData());
    QCoreApplication::exit(1);
    co_return;
  }
  auto* measure = new Measure();
  measure->start();
  auto* windows = new QTimer(qApp);
  const auto clocks = Measure::Clocks::system();
  QObject::connect(windows, &QTimer::timeout, [measure, clocks] {
    const double now = clocks.now();
    measure->frame({now, now + 0.05});
  });
  windows->setTimerType(Qt::PreciseTimer);
  windows->start(50);
  QTimer::singleShot(seconds * 1000, [=] {
    windows->stop();
    const auto report = measure->stop();
    std::printf("record meter and take watch, %d sources, %lld windows of 50 ms\n", sources,
                static_cast<long long>(report.frames));
    std::printf("main thread work per window: p99 %.3f ms, max %.3f ms (cpu p99 %.3f ms)\n", report.workP99,
                report.workMax, report.cpuP99);
    std::printf("ratio to the 0.5 ms goal: p99 %.2f, max %.2f\n", report.workP99 / goalMs, report.workMax / goalMs);
    std::printf("take frames written: %lld\n", static_cast<long long>(record->elapsed()));
    record->disappear();
    QTimer::singleShot(500, [] { QCoreApplication::exit(0); });
  });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  std::string pattern = (std::filesystem::temp_directory_path() / "record-bench-XXXXXX").string();
  const std::filesystem::path folder = ::mkdtemp(pattern.data());
  QTimer::singleShot(0, [folder, seconds] { run(folder, seconds); });
  const int status = QCoreApplication::exec();
  std::filesystem::remove_all(folder);
  return status;
}
