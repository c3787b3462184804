// The frame benchmarks' one way of showing a page in a real window (run under Xvfb with Mesa)
// and measuring it while a step runs once per frame: the frame-timing monitor's main-thread work
// per frame (`Measure`, split at every swapped frame) and the intervals between swapped frames,
// each beside the 16.7 ms a 60 Hz frame has.
#pragma once

#include "Icons.hpp"
#include "Measure.hpp"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace FrameRun {

inline constexpr double budgetMs = 1000.0 / 60.0;

// The seconds each run lasts: the program's first argument from `at`, 5 unless given.
inline double seconds(int argc, char** argv, int at = 1) {
  return argc > at ? std::clamp(std::atof(argv[at]), 1.0, 600.0) : 5.0;
}

struct Shown {
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
};

// A window of `size` whose content is `body` (QML that uses `shown.<property>` for each of the
// initial `properties`), after `imports`; none, with the reason printed, when it does not show.
inline Shown show(const QString& imports, const QString& body, const QVariantMap& properties, QSize size) {
  Shown shown;
  shown.engine = std::make_unique<QQmlApplicationEngine>();
  shown.engine->addImportPath(QStringLiteral("qrc:/"));
  Corvane::Icons::install(shown.engine.get());
  QVariantMap initial = properties;
  initial.insert(QStringLiteral("width"), size.width());
  initial.insert(QStringLiteral("height"), size.height());
  QString declared;
  for (auto it = properties.begin(); it != properties.end(); ++it)
    declared += QStringLiteral("    property var %1\n").arg(it.key());
  shown.engine->setInitialProperties(initial);
  shown.engine->loadData(("import QtQuick\nimport Corvane.Design\n" + imports + "\nWindow {\n    id: shown\n" + declared +
                          "    visible: true\n    color: Theme.colors.bg\n" + body + "\n}\n")
                             .toUtf8());
  shown.window = qobject_cast<QQuickWindow*>(shown.engine->rootObjects().value(0));
  if (!shown.window || !QTest::qWaitForWindowExposed(shown.window)) {
    std::puts("the window did not show");
    shown.window = nullptr;
  }
  return shown;
}

// The first item under `under` whose QML type is `type` (its class name starts with it).
inline QQuickItem* find(QQuickItem* under, const char* type) {
  if (QByteArray(under->metaObject()->className()).startsWith(type)) return under;
  for (QQuickItem* child : under->childItems())
    if (QQuickItem* found = find(child, type)) return found;
  return nullptr;
}

// The first item under `under` of that object name.
inline QQuickItem* named(QQuickItem* under, const char* name) {
  if (under->objectName() == QLatin1String(name)) return under;
  for (QQuickItem* child : under->childItems())
    if (QQuickItem* found = named(child, name)) return found;
  return nullptr;
}

// The same, waited for up to `ms` (a page's loaders make theirs late); none when it does not come.
inline QQuickItem* awaited(QQuickItem* under, const char* name, int ms = 10000) {
  QQuickItem* found = nullptr;
  (void)QTest::qWaitFor([&] { return (found = named(under, name)) != nullptr; }, ms);
  return found;
}

struct Result {
  Corvane::MeasureReport work;
  std::int64_t swaps = 0;
  double intervalP99 = 0;
  double intervalMax = 0;
  std::int64_t intervalsOver = 0;  // intervals over the budget
};

// Runs `step` once per frame (after the window's animations advanced, before it syncs) for
// `seconds`; the step is handed the frame's number from 0.
inline Result run(QQuickWindow* window, double seconds, const std::function<void(std::int64_t)>& step) {
  // What the swaps are counted into is shared with the connection: a swap the render thread told
  // of just before the run ends still arrives, queued, after it (and once wrote into this
  // function's finished frame).
  struct Counted {
    Corvane::Measure measure;
    std::vector<double> intervals;
    double lastSwap = -1;
    bool counting = true;
  };
  const auto counted = std::make_shared<Counted>();
  const auto clocks = Corvane::Measure::Clocks::system();
  std::int64_t frame = 0;
  const auto stepping = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
    step(frame++);
    window->update();  // one more frame after this one, whether or not the step changed anything
  });
  const auto swapping = QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [counted, clocks] {
        if (!counted->counting) return;
        const double now = clocks.now();
        if (counted->lastSwap >= 0) counted->intervals.push_back((now - counted->lastSwap) * 1000);
        counted->lastSwap = now;
        counted->measure.frame({now, now + 1.0 / 60});
      },
      Qt::QueuedConnection);
  counted->measure.start();
  window->update();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < qint64(seconds * 1000)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  Result result;
  result.work = counted->measure.stop();
  counted->counting = false;
  QObject::disconnect(stepping);
  QObject::disconnect(swapping);
  std::vector<double>& intervals = counted->intervals;
  result.swaps = std::int64_t(intervals.size()) + (counted->lastSwap >= 0 ? 1 : 0);
  std::sort(intervals.begin(), intervals.end());
  result.intervalP99 = Corvane::Measure::p99(intervals);
  result.intervalMax = intervals.empty() ? 0 : intervals.back();
  result.intervalsOver = std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > budgetMs; });
  return result;
}

// The window redrawn every frame with nothing changing: what drawing the page costs this
// machine's display (llvmpipe under Xvfb draws on processor threads), the yardstick of the runs.
inline Result still(QQuickWindow* window, double seconds) {
  return run(window, seconds, [](std::int64_t) {});
}

// The main thread's work per frame (wall, and its own processor time) and the intervals between
// frames, each as a ratio of the 60 Hz budget (1.00 is the whole 16.7 ms) and, given the still
// window's run, as a ratio of the same figure standing still.
inline void print(const char* what, const Result& result, const Result* yardstick = nullptr) {
  std::printf("%s: %lld frames\n", what, static_cast<long long>(result.swaps));
  std::printf("  main thread per frame: work p99 %.2f ms, max %.2f ms; its processor time p99 %.2f ms, max %.2f ms; "
              "ratio of the 16.7 ms budget: work max %.2f, processor max %.2f\n",
              result.work.workP99, result.work.workMax, result.work.cpuP99, result.work.cpuMax,
              result.work.workMax / budgetMs, result.work.cpuMax / budgetMs);
  std::printf("  between swapped frames: p99 %.2f ms, max %.2f ms, %lld over 16.7 ms; stalls over 100 ms: %lld\n",
              result.intervalP99, result.intervalMax, static_cast<long long>(result.intervalsOver),
              static_cast<long long>(result.work.stalls));
  if (yardstick && yardstick->intervalP99 > 0 && yardstick->work.cpuP99 > 0)
    std::printf("  against the window standing still: intervals p99 %.2f times, processor time p99 %.2f times\n",
                result.intervalP99 / yardstick->intervalP99, result.work.cpuP99 / yardstick->work.cpuP99);
}

}  // namespace FrameRun
