// The yardstick of the studio's start-up: a bare Qt Quick window of the studio's size with
// nothing in it, reporting its first frame the way the studio does, and with
// CORVANE_STARTUP_MARKS the studio's marks of the steps both take.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  // Widened before multiplying: 2 s and 5 ns give 2000000005.
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

void mark(const char* name) {
  // Read once, at the first call; this initialisation is thread-safe, and marks can come from the
  // render thread too.
  static const bool on = std::getenv("CORVANE_STARTUP_MARKS") != nullptr;
  if (on)
    std::fprintf(stderr, "corvane-startup-mark %s monotonic_ns=%lld thread_cpu_ns=%lld\n", name,
                 nanoseconds(CLOCK_MONOTONIC), nanoseconds(CLOCK_THREAD_CPUTIME_ID));
}

}  // namespace

int main(int argc, char** argv) {
  mark("main");
  QGuiApplication app(argc, argv);
  mark("application");
  QQmlApplicationEngine engine;
  mark("load");
  engine.loadData("import QtQuick\nWindow { visible: true; width: 1512; height: 982; color: '#101114' }");
  mark("loaded");
  // value(0) is null when the QML failed to load, and the cast passes null on.
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  if (!window) return 1;
  // A direct connection runs on the emitting thread, so with a threaded render loop thread_cpu_ns
  // is the render thread's.
  QObject::connect(window, &QQuickWindow::sceneGraphInitialized, window, [] { mark("scenegraph"); },
                   Qt::DirectConnection);
  QObject::connect(window, &QQuickWindow::afterRendering, window, [] { mark("rendered"); },
                   static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
  // Atomic because the render thread may store it while the main thread reads it.
  static std::atomic<long long> swapped{0};
  // Connected before the reporting handler: where both run on one thread, slots run in connection
  // order, so the time is stored before it is printed.
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [] {
        swapped.store(nanoseconds(CLOCK_MONOTONIC));
        mark("swapped");
      },
      static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
  // No direct connection here: a swap on a render thread is queued to the window's thread, so
  // main_cpu_ns measures the main thread and monotonic_ns minus swapped_ns includes the wait in
  // its queue.
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
    static bool once = false;
    if (once) return;
    once = true;
    mark("frame");
    std::printf("corvane-first-frame monotonic_ns=%lld main_cpu_ns=%lld process_cpu_ns=%lld swapped_ns=%lld\n",
                nanoseconds(CLOCK_MONOTONIC), nanoseconds(CLOCK_THREAD_CPUTIME_ID),
                nanoseconds(CLOCK_PROCESS_CPUTIME_ID), swapped.load());
    // Piped output is fully buffered, and the event loop keeps running after this line.
    std::fflush(stdout);
  });
  return QGuiApplication::exec();
}
