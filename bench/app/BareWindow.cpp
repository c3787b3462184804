// The yardstick of the studio's start-up: a bare Qt Quick window of the studio's size with
// nothing in it, reporting its first frame the way the studio does.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <atomic>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData("import QtQuick\nWindow { visible: true; width: 1512; height: 982; color: '#101114' }");
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  if (!window) return 1;
  const auto nanoseconds = [](clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
  };
  static std::atomic<long long> swapped{0};
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window, [nanoseconds] { swapped.store(nanoseconds(CLOCK_MONOTONIC)); },
      static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [nanoseconds] {
    static bool once = false;
    if (once) return;
    once = true;
    std::printf("corvane-first-frame monotonic_ns=%lld main_cpu_ns=%lld process_cpu_ns=%lld swapped_ns=%lld\n",
                nanoseconds(CLOCK_MONOTONIC), nanoseconds(CLOCK_THREAD_CPUTIME_ID),
                nanoseconds(CLOCK_PROCESS_CPUTIME_ID), swapped.load());
    std::fflush(stdout);
  });
  return QGuiApplication::exec();
}
