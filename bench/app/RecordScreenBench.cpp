// The main thread's work per display frame on the record screen while a take of 8 sources runs on
// the engine's fake capture: 8 meters, the live wave of the lane, the running clock (LiveText) and
// the record button's loop, in a real window (run under Xvfb). The frame-timing monitor
// (`Measure`) splits the main thread's awake time at every frame the window swaps; beside it the
// bench counts the property changes the per-frame items told QML about (readings and the clock's
// text), which are all the bindings they can make QML evaluate. Prints p99 and max beside the
// goal of 3 ms of a 16.7 ms frame, and the stalls over 100 ms.
#include "Icons.hpp"
#include "LiveText.hpp"
#include "Measure.hpp"
#include "MeterBar.hpp"
#include "OpenEpisode.hpp"
#include "RecordBenchInput.hpp"
#include "RecordData.hpp"
#include "StudioRecorder.hpp"

#include "VezuveVor/document/Episode.hpp"

#include <QCoroTask>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Plan_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_RecordPlugin)

using namespace Corvane;

namespace {

constexpr int sources = 8;
constexpr double goalMs = 3.0;

QCoro::Task<> run(std::filesystem::path folder, int seconds, QQmlApplicationEngine* engine) {
  const auto package = folder / "bench.corvane";
  auto episode = VezuveVor::Episode::makeNew("Bench", 0, 1);
  episode.rundown.parts.push_back({VezuveVor::EntityID{"p1"}, "Welcome", "", {{VezuveVor::EntityID{"o1"}, "Say hello", "", false}}, ""});
  if (!VezuveVor::EpisodePackage::create(package, episode)) {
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
  engine->setInitialProperties({{QStringLiteral("record"), QVariant::fromValue(record)}});
  engine->loadData(R"(
import QtQuick
import Corvane.Record
Window {
    id: shown
    required property RecordData record
    width: 1512; height: 982; visible: true
    RecordScreen { anchors.fill: parent; record: shown.record }
})");
  if (engine->rootObjects().isEmpty()) {
    std::puts("the screen could not be made");
    QCoreApplication::exit(1);
    co_return;
  }
  auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().front());
  co_await QCoro::sleepFor(std::chrono::milliseconds(1500));
  co_await record->start();
  if (record->state() != RecordData::State::recording()) {
    std::printf("the take did not start: %s\n", record->messageText().toUtf8().constData());
    QCoreApplication::exit(1);
    co_return;
  }
  co_await QCoro::sleepFor(std::chrono::milliseconds(500));
  // What the frame items tell QML: each change re-evaluates the bindings on it.
  auto* told = new std::int64_t(0);
  QList<MeterBar*> meters;
  QList<LiveText*> texts;
  QList<QQuickItem*> queue{window->contentItem()};
  while (!queue.isEmpty()) {
    QQuickItem* item = queue.takeFirst();
    if (auto* meter = qobject_cast<MeterBar*>(item)) meters << meter;
    if (auto* text = qobject_cast<LiveText*>(item)) texts << text;
    queue << item->childItems();
  }
  for (auto* meter : meters) QObject::connect(meter, &MeterBar::readingChanged, [told] { ++*told; });
  for (auto* text : texts) QObject::connect(text, &LiveText::textChanged, [told] { ++*told; });
  // Beside the monitor, the main thread's whole processor time over the run, per frame.
  const auto threadCpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  const double cpuBefore = threadCpu();
  auto* measure = new Measure();
  measure->start();
  const auto clocks = Measure::Clocks::system();
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [measure, clocks] {
    const double now = clocks.now();
    measure->frame({now, now + 1.0 / 60});
  }, Qt::QueuedConnection);
  QTimer::singleShot(seconds * 1000, [=] {
    const auto report = measure->stop();
    const double cpuPerFrame = report.frames ? (threadCpu() - cpuBefore) * 1000 / double(report.frames) : 0;
    std::printf("record screen, %d sources metering, %lld meters, %lld live texts, %lld frames in %d s\n", sources,
                static_cast<long long>(meters.size()), static_cast<long long>(texts.size()),
                static_cast<long long>(report.frames), seconds);
    std::printf("main thread work per frame: p99 %.3f ms, max %.3f ms (cpu p99 %.3f ms); stalls over 100 ms: %lld\n",
                report.workP99, report.workMax, report.cpuP99, static_cast<long long>(report.stalls));
    std::printf("main thread processor time per frame, averaged over the run: %.3f ms\n", cpuPerFrame);
    std::printf("ratio to the %.0f ms goal: p99 %.2f, max %.2f\n", goalMs, report.workP99 / goalMs,
                report.workMax / goalMs);
    std::printf("changes told to QML by the frame items: %lld (%.3f per frame)\n", static_cast<long long>(*told),
                report.frames ? double(*told) / double(report.frames) : 0.0);
    record->disappear();
    QTimer::singleShot(800, [] { QCoreApplication::exit(0); });
  });
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  std::string pattern = (std::filesystem::temp_directory_path() / "record-screen-bench-XXXXXX").string();
  const std::filesystem::path folder = ::mkdtemp(pattern.data());
  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  Icons::install(&engine);
  QTimer::singleShot(0, [&] { run(folder, seconds, &engine); });
  const int status = QGuiApplication::exec();
  std::filesystem::remove_all(folder);
  return status;
}
