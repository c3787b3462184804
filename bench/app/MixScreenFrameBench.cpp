// The mix screen shown while the episode plays (two espeak-ng voices and a starter music bed,
// measured first): the main thread's work per displayed frame from `Measure`, for SECONDS (10
// unless given), beside the goal of a 99th percentile under 3 ms of the 16.7 ms a 60 Hz frame
// has. It also counts the listen row's refreshes and how often the model told every view of the
// screen to read it again (`shownChanged`) meanwhile, which would make each refresh a whole-screen
// one. Run it under Xvfb; `mix-frames.sh` runs it under qmlprofiler as well and counts the
// bindings each refresh re-evaluates.
//   bench-mix-frames [SECONDS]
#include "Icons.hpp"
#include "Measure.hpp"
#include "MixFixture.hpp"
#include "Theme.hpp"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <cstdlib>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

QQuickItem* find(QQuickItem* under, const QString& name) {
  if (under->objectName() == name) return under;
  for (QQuickItem* child : under->childItems())
    if (QQuickItem* found = find(child, name)) return found;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const int seconds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 600) : 10;
  MixTesting::MixEpisode fixture(2);
  const auto host = MixTesting::spoken("host", "en-us", MixTesting::hostWords);
  const auto guest = MixTesting::spoken("guest", "en-gb+f3", MixTesting::guestWords);
  if (!host || !guest) {
    std::puts("espeak-ng or sox is missing");
    return 1;
  }
  fixture.take(*host, 0);
  fixture.take(*guest, 1, 48000 * 8);
  fixture.bed(StarterSound::sundayLoop, -1200);
  fixture.episode.sound = VezuveVor::StudioSound::standard();
  MixData mix(fixture.open());

  QQmlApplicationEngine engine;
  engine.addImportPath(u"qrc:/"_s);
  Icons::install(&engine);
  engine.setInitialProperties(
      {{u"model"_s, QVariant::fromValue<QObject*>(&mix)}, {u"width"_s, 1512}, {u"height"_s, 982}});
  engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Mix
Window {
    id: shown
    property QtObject model
    visible: true
    color: Theme.colors.bg
    MixScreen { anchors.fill: parent; mix: shown.model }
})");
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  if (!window || !QTest::qWaitForWindowExposed(window)) {
    std::puts("the window did not show");
    return 1;
  }
  if (!QTest::qWaitFor([&] { return mix.reading().kind != MixData::Reading::Kind::measuring; }, 180000) ||
      mix.reading().kind != MixData::Reading::Kind::measured) {
    std::puts("the mix was not measured");
    return 1;
  }
  QTest::qWait(500);
  QQuickItem* listen = find(window->contentItem(), u"listenRow"_s);
  if (!listen) {
    std::puts("no listen row");
    return 1;
  }

  long long shown = 0;
  QObject::connect(&mix, &MixData::shownChanged, [&] { ++shown; });
  QSignalSpy refreshes(listen, SIGNAL(playheadChanged()));

  Measure measure;
  const auto clocks = Measure::Clocks::system();
  QObject::connect(window, &QQuickWindow::afterAnimating, [&] {
    const double now = clocks.now();
    measure.frame({now, now + 1.0 / 60.0});
  });
  // The fake output's cycles on a thread of their own, as a device would call them.
  AudioCore::Engine* output = mix.episode()->player()->engine();
  if (!output) {
    std::puts("no engine");
    return 1;
  }
  std::atomic<bool> playing{true};
  std::thread device([&] {
    std::vector<float> out(1024 * 2);
    while (playing.load()) {
      output->cycle(out.data(), 1024, AudioCore::HostTime::now());
      std::this_thread::sleep_for(std::chrono::microseconds(21333));
    }
  });
  mix.episode()->player()->play();
  measure.start();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < seconds * 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const MeasureReport report = measure.stop();
  mix.episode()->player()->pause();
  playing.store(false);
  device.join();

  std::printf("mix screen 1512x982 playing %d s: frames=%lld listen_refreshes=%lld model_shown_changes=%lld\n",
              seconds, static_cast<long long>(report.frames), static_cast<long long>(refreshes.count()), shown);
  std::printf("main thread work per frame: p99 %.3f ms, max %.3f ms (cpu p99 %.3f ms, max %.3f ms), goal p99 < 3 ms "
              "of a 16.7 ms frame\n",
              report.workP99, report.workMax, report.cpuP99, report.cpuMax);
  std::printf("stalls over 100 ms: %lld, longest busy pass %.1f ms, frames skipped %lld\n",
              static_cast<long long>(report.stalls), report.longestBusy, static_cast<long long>(report.skipped));
  return 0;
}
