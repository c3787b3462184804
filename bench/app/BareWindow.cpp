// The yardstick of the studio's start-up: a bare Qt Quick window of the studio's size with
// nothing in it, reporting its first frame the way the studio does.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData("import QtQuick\nWindow { visible: true; width: 1512; height: 982; color: '#101114' }");
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  if (!window) return 1;
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
    static bool once = false;
    if (once) return;
    once = true;
    const auto nanoseconds = [](clockid_t clock) {
      timespec now{};
      clock_gettime(clock, &now);
      return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
    };
    std::printf("corvane-first-frame monotonic_ns=%lld main_cpu_ns=%lld process_cpu_ns=%lld\n",
                nanoseconds(CLOCK_MONOTONIC), nanoseconds(CLOCK_THREAD_CPUTIME_ID),
                nanoseconds(CLOCK_PROCESS_CPUTIME_ID));
    std::fflush(stdout);
  });
  return QGuiApplication::exec();
}
