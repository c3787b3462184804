// The timeline canvas on a one-hour episode in the test episode's shape (two voice tracks of
// one-minute takes, a music bed looping under the hour), in a real window (run it under Xvfb
// with Mesa: Corvane/testing/under-xvfb.sh). The main thread's work per display frame while
// scrolling by wheel steps, zooming in and out by steps and playing with the view following,
// from the frame-timing monitor (`Measure`): all of the main thread's waking time per frame, and
// the canvas's own frame step. Then the frames the window renders in two idle seconds, and the
// main thread's work per pointer move while a block is dragged across the hour (hit test,
// preview through the owner, re-lay, tiles): over a fake owner, and over the edit stage's own
// model on a one-hour episode in a package (each move an edit of the episode previewed through
// the player, on the engine's fake output). Goal: p99 under 4 ms and no frame over 8 ms, against
// the 16.7 ms of a 60 Hz display; idle frames 0.
#include "EditData.hpp"
#include "EpisodeTesting.hpp"
#include "FakeTimelineOwner.hpp"
#include "Measure.hpp"
#include "OpenEpisode.hpp"
#include "StudioTestSupport.hpp"
#include "TimelineCanvas.hpp"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace Corvane;
using VezuveVor::EntityID;
using VezuveVor::Placement;
using VezuveVor::Track;

namespace {

constexpr std::int64_t second = 48000;
constexpr double budgetMs = 16.7;

std::filesystem::path peaksOf(const std::filesystem::path& dir, const std::string& name, const QStringList& synth) {
  const auto wav = dir / (name + ".wav");
  QStringList arguments = {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"),
                           QStringLiteral("1"), QString::fromStdString(wav.string())};
  QProcess::execute(QStringLiteral("sox"), arguments + synth);
  const auto peaks = dir / (name + ".peaks");
  StudioTest::makeTake(wav, dir / (name + ".caf"), peaks);
  return peaks;
}

bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

double p99(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return Measure::p99(values);
}

// One block dragged over the edit stage's model: a one-hour episode of 60 one-minute takes on two
// voice tracks and a music bed, its sources real files in the package.
std::vector<double> dragThroughTheEditStage(QQuickWindow& window, const std::filesystem::path& dir) {
  using namespace VezuveVor;
  OpenEpisode::useEngines(EpisodeTesting::fakeOutput());
  Episode episode = Episode::makeNew("An hour", 1700000000, 2);
  const EpisodePackage package{dir / "hour.corvane"};
  std::vector<Source> sources;
  for (int i = 0; i < 2; ++i) {
    const EntityID id = EntityID::make('s');
    sources.push_back(Source{id, Source::Kind::recording, "media/" + id.value + ".caf", 1, 60 * second, "", {}});
  }
  for (int i = 0; i < 60; ++i)
    episode.takes.push_back(Take{EntityID::make('k'), sources[std::size_t(i % 2)].id, episode.tracks[std::size_t(i % 2)].id,
                                 i * 60 * second, 2 * second, 55 * second, std::nullopt});
  episode.sources = sources;
  if (!EpisodePackage::create(package.url, episode)) return {};
  for (int i = 0; i < 2; ++i) {
    const auto wav = dir / ("take" + std::to_string(i) + ".wav");
    QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                                              QStringLiteral("-c"), QStringLiteral("1"), QString::fromStdString(wav.string()),
                                              QStringLiteral("synth"), QStringLiteral("60"), QStringLiteral("sine"),
                                              QStringLiteral("200"), QStringLiteral("tremolo"), QStringLiteral("3"),
                                              QStringLiteral("70")});
    StudioTest::makeTake(wav, package.url / sources[std::size_t(i)].file, package.url / sources[std::size_t(i)].peaksFile());
  }
  auto open = std::make_shared<OpenEpisode>(package, episode, OpenEpisode::Transcripts{}, nullptr);
  EditData edit(open, nullptr);
  auto* canvas = new TimelineCanvas(window.contentItem());
  canvas->setSize({1480, 300});
  canvas->setY(320);
  canvas->setController(edit.timelineController());
  canvas->setOwner(&edit);
  waitFor([&] { return canvas->asleep() && canvas->asked() == 0; }, 30000);
  canvas->zoom(canvas->framesPerPoint() / 2400);
  canvas->scroll((double(600 * second) - canvas->origin()) / canvas->framesPerPoint());
  const auto& lane = canvas->content().lanes[0];
  const QPointF start(96 + (double(600 * second + 20 * second) - canvas->origin()) / canvas->framesPerPoint(),
                      lane.y + lane.height / 2);
  canvas->press(start);
  std::vector<double> moves;
  for (int i = 1; i <= 300; ++i) {
    QElapsedTimer timer;
    timer.start();
    canvas->move(start + QPointF(i * 1.5, 0));
    moves.push_back(double(timer.nsecsElapsed()) / 1e6);
    if (i % 10 == 0) QCoreApplication::processEvents();
  }
  canvas->release();
  std::printf("the drag's undo step over the edit stage: %s\n", qPrintable(open->undoTitle().value_or(QStringLiteral("-"))));
  delete canvas;
  return moves;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  StudioTest::TempDir dir;
  using S = QStringList;
  const auto host = peaksOf(dir.path, "host", S{"synth", "60", "sine", "180", "tremolo", "3", "70"});
  const auto guest = peaksOf(dir.path, "guest", S{"synth", "60", "sine", "240", "tremolo", "2", "80"});
  const auto bed = peaksOf(dir.path, "bed", S{"synth", "60", "pinknoise", "vol", "0.4", "tremolo", "1", "60"});

  FakeTimelineOwner owner;
  owner.tracks = {Track{EntityID{"v1"}, Track::Kind::voice, "", 0, 0, false, false},
                  Track{EntityID{"v2"}, Track::Kind::voice, "", 1, 0, false, false},
                  Track{EntityID{"m"}, Track::Kind::music, "", 4, 0, false, false}};
  owner.content.sources = {{EntityID{"host"}, {host, ""}}, {EntityID{"guest"}, {guest, ""}}, {EntityID{"bed"}, {bed, "Bed"}}};
  for (int i = 0; i < 60; ++i) {
    const bool first = i % 2 == 0;
    owner.content.placements.push_back(
        Placement{Placement::Item::take(EntityID{"k" + std::to_string(i)}), EntityID{first ? "v1" : "v2"},
                  EntityID{first ? "host" : "guest"}, i * 60 * second, 55 * second, 2 * second, 0, 0, 0, 0, true, true,
                  VezuveVor::Fade::none, VezuveVor::Fade::none});
    if (i > 0 && i % 3 == 0) owner.content.joins.push_back(i * 60 * second - 2 * second);
  }
  owner.content.placements.push_back(Placement{Placement::Item::clip(EntityID{"c1"}), EntityID{"m"}, EntityID{"bed"}, 0,
                                               3600 * second, 0, 60 * second, 0, 0, 0, true, true,
                                               VezuveVor::Fade::none, VezuveVor::Fade::none});
  owner.refresh();

  QQuickWindow window;
  window.resize(1512, 982);
  auto* canvas = new TimelineCanvas(window.contentItem());
  canvas->setSize({1480, 300});
  canvas->setController(&owner.controller);
  canvas->setOwner(&owner);
  window.show();
  if (!waitFor([&] { return window.isExposed() && canvas->asleep() && canvas->asked() == 0; }, 30000)) {
    int swapped = 0;
  int animated = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&swapped] { ++swapped; });
    QObject::connect(&window, &QQuickWindow::afterAnimating, [&animated] { ++animated; });
    waitFor([] { return false; }, 1000);
    std::printf("the canvas did not settle: exposed %d asleep %d asked %zu swapped %d animated %d\n", window.isExposed(),
                canvas->asleep(), canvas->asked(), swapped, animated);
    return 1;
  }
  canvas->zoom(canvas->framesPerPoint() / 480);  // ten seconds a thousand points

  Measure measure;
  const auto clocks = Measure::Clocks::system();
  int frame = 0;
  double stepStart = 0;
  double playFrom = 0;
  const int scrollFrames = 240, zoomFrames = 240, playFrames = 360;
  canvas->setOnFrame([&] {
    stepStart = clocks.now();
    measure.frame({stepStart, stepStart + 1.0 / 60});
    const QPointF middle(96 + canvas->timeWidth() / 2, 100);
    if (frame < scrollFrames) {
      measure.setPart(QStringLiteral("scroll"));
      canvas->wheel(middle, QPoint(-60, 0), {}, Qt::NoModifier);
    } else if (frame < scrollFrames + zoomFrames) {
      measure.setPart(QStringLiteral("zoom"));
      const int step = (frame - scrollFrames) / 12;
      canvas->zoom(step % 4 < 2 ? 1.25 : 0.8, canvas->timeWidth() / 2);
    } else if (frame < scrollFrames + zoomFrames + playFrames) {
      measure.setPart(QStringLiteral("play"));
      if (frame == scrollFrames + zoomFrames) {
        canvas->fit();
        canvas->zoom(canvas->framesPerPoint() / 480);
        playFrom = stepStart;
        owner.position = 600 * second;
        owner.timelineTogglePlay();
      }
      // Ten times real speed, so the view pages during the run.
      owner.position = 600 * second + (stepStart - playFrom) * 10 * second;
    }
    ++frame;
  });
  // The canvas's own work: its frame step before the sync, and the sync (nodes written on the
  // render thread while the main thread waits).
  std::vector<double> own;
  double stepTime = 0;
  double syncStart = 0;
  std::vector<double> syncs;
  QObject::connect(&window, &QQuickWindow::afterAnimating, [&] {
    if (stepStart > 0) stepTime = clocks.now() - stepStart;
  });
  QObject::connect(
      &window, &QQuickWindow::beforeSynchronizing, &window, [&] { syncStart = clocks.now(); }, Qt::DirectConnection);
  QObject::connect(
      &window, &QQuickWindow::afterSynchronizing, &window,
      [&] {
        if (stepStart > 0 && frame <= scrollFrames + zoomFrames + playFrames) {
          syncs.push_back(clocks.now() - syncStart);
          own.push_back((stepTime + syncs.back()) * 1000);
        }
      },
      Qt::DirectConnection);
  measure.start();
  waitFor([&] { return frame >= scrollFrames + zoomFrames + playFrames; }, 120000);
  const MeasureReport report = measure.stop();
  canvas->setOnFrame({});
  owner.timelineTogglePlay();
  std::printf("timeline canvas, one hour of three tracks, %lld frames at 1512 x 982\n",
              static_cast<long long>(report.frames));
  std::printf("main thread awake per frame (with the waits for the render thread): p99 %.2f ms, max %.2f ms, "
              "skipped %lld | %s\n",
              report.workP99, report.workMax, static_cast<long long>(report.skipped), qPrintable(measure.parts()));
  const double ownP99 = p99(own);
  const double ownMax = own.empty() ? 0 : *std::max_element(own.begin(), own.end());
  std::printf("canvas work per frame (frame step + node sync): p99 %.2f ms, max %.2f ms over %zu frames; "
              "against the 60 Hz budget of %.1f ms: p99 %.3f, max %.3f; goal p99 < 4 ms, max < 8 ms\n",
              ownP99, ownMax, own.size(), budgetMs, ownP99 / budgetMs, ownMax / budgetMs);

  // Idle: once asleep, the window renders nothing.
  waitFor([&] { return canvas->asleep() && canvas->asked() == 0; }, 10000);
  waitFor([] { return false; }, 200);
  int idle = 0;
  const auto counting = QObject::connect(&window, &QQuickWindow::frameSwapped, [&idle] { ++idle; });
  waitFor([] { return false; }, 2000);
  QObject::disconnect(counting);
  std::printf("frames rendered in 2 s idle: %d (goal 0)\n", idle);

  // A block dragged across the hour, one pointer move at a time.
  canvas->fit();
  canvas->zoom(canvas->framesPerPoint() / 2400);
  canvas->scroll((double(600 * second) - canvas->origin()) / canvas->framesPerPoint());
  const auto& lane = canvas->content().lanes[0];
  const QPointF start(96 + (double(620 * second) - canvas->origin()) / canvas->framesPerPoint(), lane.y + lane.height / 2);
  canvas->press(start);
  std::vector<double> moves;
  for (int i = 1; i <= 600; ++i) {
    QElapsedTimer timer;
    timer.start();
    canvas->move(start + QPointF(i * 1.5, (i / 100) % 2 ? 78 : 0));
    moves.push_back(double(timer.nsecsElapsed()) / 1e6);
    if (i % 10 == 0) QCoreApplication::processEvents();
  }
  canvas->release();
  std::printf("block drag, %zu pointer moves: p99 %.3f ms, max %.3f ms (goal p99 < 4 ms, max < 8 ms); steps %s\n",
              moves.size(), p99(moves), *std::max_element(moves.begin(), moves.end()),
              qPrintable(owner.steps.join(QLatin1Char(','))));
  const auto staged = dragThroughTheEditStage(window, dir.path);
  if (!staged.empty())
    std::printf("block drag over the edit stage's model, %zu pointer moves: p99 %.3f ms, max %.3f ms\n", staged.size(),
                p99(staged), *std::max_element(staged.begin(), staged.end()));
  return 0;
}
