// The publish screen in a window while the episode video's preview plays on a one-hour episode of
// 10,000 words in the captions look, so the tile's caption line changes about every two seconds:
// the main thread's work per displayed frame from `Measure` (the preview's 33 ms follower, the
// views it moves and the tile's drawing) for the preview's 20 seconds, beside the 16.7 ms a 60 Hz
// frame has, with the follower's steps, the tile's redraws and how often every other view of the
// screen was told to read the model again meanwhile. Run it under Xvfb:
//   Corvane/testing/under-xvfb.sh build/bench/publish/bench-publish-preview [SECONDS]
#include "Icons.hpp"
#include "Measure.hpp"
#include "OpenEpisode.hpp"
#include "Player.hpp"
#include "PublishData.hpp"
#include "StudioSetup.hpp"
#include "Theme.hpp"
#include "VideoPreview.hpp"

#include <AudioCore/AudioCore.hpp>
#include <AudioCore/Engine.hpp>
#include <VezuveVor/document/Edit.hpp>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace Corvane;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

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
  const int seconds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 20) : 20;
  OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
    return AudioCore::Engine::fake(std::move(sources), std::move(main));
  });
  QTemporaryDir dir;
  const fs::path url = fs::path(dir.path().toStdString()) / "e.corvane";
  using namespace VezuveVor;
  Episode episode = Episode::makeNew("An hour of talk", 0, 1);
  constexpr std::int64_t hour = 3600LL * 48000;
  Source source{EntityID::make('s'), Source::Kind::imported, "media/v.caf", 1, hour, "v", std::nullopt};
  episode.sources.push_back(source);
  episode.takes.push_back({EntityID::make('k'), source.id, episode.tracks[0].id, 0, 0, hour, std::nullopt});
  for (int i = 0; i < 12; ++i) episode.packaging.chapters.push_back({i * 300LL * 48000, "Chapter"});
  episode.release.look = Release::Look::captions;
  if (!EpisodePackage::create(url, episode)) return 1;
  std::vector<Transcript::Word> words;
  for (std::int64_t i = 0; i < 10000; ++i) words.push_back({i % 10 == 9 ? "word." : "word", i * 17280, i * 17280 + 12000});
  if (!EpisodePackage{url}.write(Transcript("en", words), source.id)) return 1;
  std::shared_ptr<OpenEpisode> open;
  QCoro::waitFor([&]() -> QCoro::Task<> {
    open = (co_await OpenEpisode::open(QUrl::fromLocalFile(QString::fromStdString(url.string())), {})).episode;
  }());
  if (!open || !QTest::qWaitFor([&] { return open->transcriptsRead(); }, 60000)) return 1;
  StudioSetup setup(dir.path(), nullptr);
  PublishData data(open, &setup, 1, dir.path() + u"/Exports"_s, dir.path() + u"/Movies"_s, std::nullopt,
                   [](const QUrl&, Corvane::Reveal::Done) {});

  QQmlApplicationEngine engine;
  engine.addImportPath(u"qrc:/"_s);
  Icons::install(&engine);
  engine.setInitialProperties(
      {{u"model"_s, QVariant::fromValue<QObject*>(&data)}, {u"width"_s, 1512}, {u"height"_s, 982}});
  engine.loadData(R"(
import QtQuick
import Corvane.Design
import Corvane.Publish
Window {
    id: shown
    property QtObject model
    visible: true
    color: Theme.colors.bg
    PublishScreen { anchors.fill: parent; publish: shown.model }
})");
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  if (!window || !QTest::qWaitForWindowExposed(window)) {
    std::puts("the window did not show");
    return 1;
  }
  QTest::qWait(1500);  // entrances settle
  auto* tile = qobject_cast<VideoPreview*>(find(window->contentItem(), u"videoPreview"_s));
  if (!tile) {
    std::puts("no preview tile");
    return 1;
  }
  long long steps = 0, redraws = 0, shownChanges = 0;
  QObject::connect(&data, &PublishData::previewAtChanged, [&] { ++steps; });
  QObject::connect(tile, &VideoPreview::drawn, [&] { ++redraws; });
  QObject::connect(&data, &PublishData::shownChanged, [&] { ++shownChanges; });

  Measure measure;
  const auto clocks = Measure::Clocks::system();
  QObject::connect(window, &QQuickWindow::afterAnimating, [&] {
    const double now = clocks.now();
    measure.frame({now, now + 1.0 / 60.0});
  });
  // The fake output's cycles on a thread of their own, as a device would call them.
  AudioCore::Engine* output = open->player()->engine();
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
  data.pressPreview();
  if (!data.previewing()) {
    std::puts("the preview did not start");
    playing.store(false);
    device.join();
    return 1;
  }
  // A frame every refresh, as while anything on the page moves, so the work is split per frame.
  QObject::connect(window, &QQuickWindow::frameSwapped, window, &QQuickWindow::update);
  window->update();
  measure.start();
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  QObject::connect(&data, &PublishData::previewingChanged, &loop, &QEventLoop::quit);
  loop.exec();
  const MeasureReport report = measure.stop();
  const double played = clock.elapsed() / 1000.0;
  data.stopPreview();
  playing.store(false);
  device.join();

  // The tile's drawing alone, as the scene graph asks for it, into an image of its size.
  QImage canvas(int(VideoPreview::tileWidth), int(VideoPreview::tileHeight), QImage::Format_ARGB32_Premultiplied);
  constexpr int draws = 200;
  QElapsedTimer drawing;
  drawing.start();
  for (int i = 0; i < draws; ++i) {
    QPainter painter(&canvas);
    tile->paint(&painter);
  }
  const double perDraw = drawing.nsecsElapsed() / 1e6 / draws;

  std::printf("publish screen 1512x982, preview playing %.1f s (captions look, one-hour episode): frames=%lld "
              "follower_steps=%lld tile_redraws=%lld screen_view_changes=%lld\n",
              played, static_cast<long long>(report.frames), steps, redraws, shownChanges);
  std::printf("main thread work per frame: p99 %.3f ms, max %.3f ms (cpu p99 %.3f ms, max %.3f ms); budget 16.7 ms, "
              "max/budget ratio %.3f\n",
              report.workP99, report.workMax, report.cpuP99, report.cpuMax, report.workMax / 16.7);
  std::printf("the tile's drawing: %.3f ms a draw (%d draws), %.4f of a 16.7 ms frame\n", perDraw, draws, perDraw / 16.7);
  std::printf("stalls over 100 ms: %lld, longest busy pass %.1f ms, frames skipped %lld\n",
              static_cast<long long>(report.stalls), report.longestBusy, static_cast<long long>(report.skipped));
  return 0;
}
