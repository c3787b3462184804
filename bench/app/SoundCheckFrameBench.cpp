// The sound check while it listens, in a real window (run under Xvfb): the room field's voice
// shader stirring at the speaking level and the input meter polling the capture's state at every
// frame, over a stand-in model whose capture level moves at the display's rate. The frame-timing
// monitor (`Measure`) splits the main thread's awake time at every swapped frame; beside it the
// bench keeps the longest interval between swapped frames. Prints both beside the 16.7 ms frame
// of a 60 Hz display as ratios.
#include "FakeSoundCheck.hpp"
#include "Icons.hpp"
#include "Measure.hpp"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_RecordPlugin)

using namespace Corvane;
using Connection = AudioCore::AudioDevice::Connection;

namespace {

constexpr double frameMs = 1000.0 / 60;

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  FakeSoundCheck check;
  check.set({microphone("in", "Built-in Audio Analog Stereo", Connection::builtIn, 48000),
             microphone("usb", "Scarlett Solo USB", Connection::usb, 44100)},
            "usb");
  check.capture = AudioCore::CaptureState{};
  check.capture->recording = true;
  check.capture->levels = {0.1f};
  check.enter(SoundCheckModel::Phase::speaking);

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  Icons::install(&engine);
  engine.setInitialProperties({{QStringLiteral("check"), QVariant::fromValue(static_cast<SoundCheckModel*>(&check))}});
  engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Record
Window {
    id: shown
    required property SoundCheckModel check
    width: 1512; height: 982; visible: true
    color: Theme.colors.surface
    Row {
        x: 8; y: 44; width: parent.width - 16; height: parent.height - 52; spacing: 8
        CheckSteps { height: parent.height; measured: shown.check.measured }
        CheckPanel { width: parent.width - 268; height: parent.height; check: shown.check }
    }
})");
  if (engine.rootObjects().isEmpty()) {
    std::puts("the sound check could not be made");
    return 1;
  }
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());

  // A speaking voice: the capture's level rises and falls at the display's rate.
  QElapsedTimer clock;
  clock.start();
  QTimer voice;
  voice.setInterval(16);
  QObject::connect(&voice, &QTimer::timeout, [&] {
    const double t = double(clock.elapsed()) / 1000;
    check.capture->levels = {float(0.15 + 0.1 * std::sin(t * 7) * std::sin(t * 1.3))};
  });
  voice.start();

  Measure measure;
  const auto clocks = Measure::Clocks::system();
  double last = -1;
  double longest = 0;
  QTimer::singleShot(1500, [&] {
    measure.start();
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
      const double now = clocks.now();
      if (last >= 0) longest = std::max(longest, (now - last) * 1000);
      last = now;
      measure.frame({now, now + 1.0 / 60});
    }, Qt::QueuedConnection);
    QTimer::singleShot(seconds * 1000, [&] {
      const auto report = measure.stop();
      std::printf("sound check listening (speaking level, voice field and input meter), %lld frames in %d s\n",
                  static_cast<long long>(report.frames), seconds);
      std::printf("main thread work per frame: p99 %.3f ms, max %.3f ms (cpu p99 %.3f ms); stalls over 100 ms: %lld\n",
                  report.workP99, report.workMax, report.cpuP99, static_cast<long long>(report.stalls));
      std::printf("longest interval between swapped frames: %.3f ms\n", longest);
      std::printf("ratio to the %.1f ms frame: work p99 %.3f, work max %.3f, longest interval %.3f\n", frameMs,
                  report.workP99 / frameMs, report.workMax / frameMs, longest / frameMs);
      QCoreApplication::exit(0);
    });
  });
  return QGuiApplication::exec();
}
