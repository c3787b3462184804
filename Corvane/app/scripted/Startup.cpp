/*
 * Runs the scripted launch modes as one coroutine. It builds and opens the test episode if asked,
 * waits until a timeline with material is on screen, then plays it while a frame callback drives
 * the exercise, either under processor load or with each frame measured. Objects that may go away
 * during a wait are held by QPointer and checked again after it. Measured runs and failures leave
 * through finish(), which never returns, so the code after such a call relies on its condition
 * being false.
 */
#include "Startup.hpp"

#include "Burners.hpp"
#include "CorvaneApp.hpp"
#include "Desk.hpp"
#include "EditData.hpp"
#include "Exercise.hpp"
#include "Launch.hpp"
#include "Library.hpp"
#include "Measure.hpp"
#include "OpenEpisode.hpp"
#include "AppRouter.hpp"
#include "Background.hpp"
#include "SoundLibrary.hpp"
#include "TestEpisode.hpp"
#include "TimelineCanvas.hpp"

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Engine.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QCoroTimer>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Corvane::Startup {

namespace {

// A wait of the whole span: a coarse timer may end up to 5% early.
QCoro::Task<> pause(std::chrono::milliseconds span) {
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setSingleShot(true);
  timer.start(span);
  co_await timer;
}

// The engine's counters and position, or zeros without an engine.
struct Reading {
  std::uint64_t underruns = 0, readErrors = 0, takeovers = 0;
  std::int64_t position = 0;
  bool playing = false;
};

Reading read(Player* player) {
  AudioCore::Engine* engine = player ? player->engine() : nullptr;
  // Without an engine `playing` is false, so a soak whose end reading finds none cannot pass.
  if (!engine) return {};
  const AudioCore::EngineState state = engine->state();
  return {state.underruns, state.readErrors, state.takeovers, state.position, state.playing};
}

TimelineCanvas* canvasOf(EditData* edit) {
  if (!edit) return nullptr;
  TimelineView* view = edit->timeline().canvas();
  // Gives null for a null view as well as for one of another type, so callers need a single check.
  return dynamic_cast<TimelineCanvas*>(view);
}

}  // namespace

QString Soak::line() const {
  return QString::asprintf("soak seconds=%.1f cores_busy=%d underruns=%llu read_errors=%llu takeovers=%llu played_s=%.1f playing=%s",
                           seconds, cores, static_cast<unsigned long long>(underruns),
                           static_cast<unsigned long long>(readErrors), static_cast<unsigned long long>(takeovers),
                           played, playing ? "yes" : "no");
}

bool passed(const MeasureReport& report) {
  // The bounds are strict: a workP99 of exactly 4 fails, as does a single skipped frame or stall.
  return report.workP99 < 4 && report.workMax < 8 && report.skipped == 0 && report.stalls == 0;
}

void finish(const QString& report, int code, const Launch& launch) {
  // Only the first line gets the prefix here: "soak seconds=…" becomes "corvane-soak seconds=…".
  const QByteArray output = "corvane-" + report.toUtf8() + "\n";
  (void)!::write(STDOUT_FILENO, output.constData(), std::size_t(output.size()));
  QFile file(QDir(launch.home.value_or(QDir::homePath())).filePath(u"measure.txt"_s));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(output);
  // _exit runs no destructors and flushes no buffers, so the file must be closed by hand or the
  // report could be lost.
  file.close();
  ::_exit(code);
}

QCoro::Task<EditData*> waitForTimeline(Desk* desk) {
  QPointer<Desk> held(desk);
  // 600 rounds of 100 ms make the minute; the desk is looked at afresh in each, as it may be gone
  // after a pause.
  for (int i = 0; i < 600; ++i) {
    if (held) {
      auto* edit = qobject_cast<EditData*>(held->edit().get());
      TimelineCanvas* canvas = canvasOf(edit);
      // The order of the tests matters: a null edit gives a null canvas, which stops the condition
      // before `edit` is dereferenced.
      if (canvas && canvas->window() && edit->episode()) {
        const auto& document = edit->episode()->episode();
        if (!document.takes.empty() || !document.clips.empty()) co_return edit;
      }
    }
    co_await pause(std::chrono::milliseconds(100));
  }
  co_return nullptr;
}

QCoro::Task<> run(CorvaneApp& app) {
  const Launch& launch = app.launch();
  if (!launch.testEpisode && !launch.exercise && !launch.soak) co_return;
  SoundLibrary* sounds = app.sounds();
  co_await sounds->prepare();
  if (launch.testEpisode) {
    // Sounds that did not become ready are no failure: with an empty list the episode is built
    // from the voice alone.
    const QList<SoundLibrary::Sound> list =
        sounds->state() == SoundLibrary::State::ready ? sounds->sounds() : QList<SoundLibrary::Sound>{};
    const std::filesystem::path folder = app.library()->folder().toStdString();
    // Folder and list are captured by value, so the build does not reach into the library or the
    // sound library while it runs.
    const auto build = [folder, list] { return TestEpisode::make(folder, list); };
    const auto made = co_await background(build);
    if (!made) finish(u"test-episode failed="_s + QString::fromStdString(made.error()), 1, launch);
    co_await app.library()->refresh();
    app.router()->go(Route::episode(QString::fromStdString(made->string()), EpisodeStage::edit));
  }
  if (!launch.exercise && !launch.soak) co_return;

  EditData* edit = co_await waitForTimeline(app.desk());
  TimelineCanvas* canvas = canvasOf(edit);
  if (!edit || !canvas) finish(u"timeline never showed"_s, 1, launch);
  QPointer<TimelineCanvas> held(canvas);
  co_await pause(std::chrono::milliseconds(1500));
  // The canvas can be destroyed during the pause, and the raw pointer is used again below.
  if (!held) finish(u"timeline never showed"_s, 1, launch);

  // Shared between this coroutine and the frame callback, which keeps its own reference for as
  // long as the canvas holds it.
  auto measure = std::make_shared<Measure>();
  auto exercise = std::make_shared<Exercise>(canvas);
  Player* player = edit->episode()->player();
  QPointer<Player> heldPlayer(player);
  player->seek(0);
  player->play();

  if (launch.soak) {
    const int cores = QThread::idealThreadCount();
    Burners burners(cores);
    const Reading start = read(heldPlayer);
    QElapsedTimer clock;
    clock.start();
    canvas->setOnFrame([exercise, held] {
      if (!held) return;
      const auto [at, showing] = held->frameTimes();
      exercise->step(at, showing);
    });
    // Fractions of a second count down to the millisecond: 2.5 gives 2500 ms.
    co_await pause(std::chrono::milliseconds(std::int64_t(*launch.soak * 1000)));
    // The callback goes before the drag is let go; in the other order a further frame could press
    // a block again.
    if (held) held->setOnFrame({});
    exercise->letGo();
    // Read before the player is paused: passing requires `playing`, which the pause would end.
    const Reading end = read(heldPlayer);
    Soak soak;
    soak.seconds = double(clock.nsecsElapsed()) / 1e9;
    burners.stop();
    if (heldPlayer) heldPlayer->pause();
    soak.cores = cores;
    // A counter below its start (the engine was replaced meanwhile) reads 0 and fails the run.
    const auto since = [&soak](std::uint64_t from, std::uint64_t to) -> std::uint64_t {
      // The counters are unsigned, so 3 - 5 would wrap to a huge number instead of going negative.
      if (to < from) {
        soak.countersWentBack = true;
        return 0;
      }
      return to - from;
    };
    soak.underruns = since(start.underruns, end.underruns);
    soak.readErrors = since(start.readErrors, end.readErrors);
    // Takeovers are reported, but their number does not decide whether the run passed.
    soak.takeovers = since(start.takeovers, end.takeovers);
    // Positions count frames at 48000 a second: an advance of 480000 is 10 s. A position behind
    // the start reads 0.
    soak.played = end.position >= start.position ? double(end.position - start.position) / 48000.0 : 0;
    soak.playing = end.playing;
    // Ends the process, so a launch asking for both soak and exercise runs the soak alone.
    finish(soak.line(), soak.passed() ? 0 : 2, launch);
  }

  measure->start();
  QPointer<EditData> heldEdit(edit);
  canvas->setOnFrame([measure, exercise, held, heldEdit] {
    if (!held) return;
    const auto [at, showing] = held->frameTimes();
    measure->frame({at, showing});
    // Where the playhead is heard when this frame shows.
    const double heard = heldEdit ? heldEdit->timelinePosition(held->hostTimeAt(showing)) : 0;
    measure->heard(heard);
    // Times the exercise step by itself, so that the routine's own cost is handed to the
    // measurement separately.
    QElapsedTimer own;
    own.start();
    exercise->step(at, showing);
    measure->addOwn(double(own.nsecsElapsed()) / 1e9);
    measure->setPart(exercise->part());
  });
  // Exactly one cycle of the routine: 4 + 1.5 + 3 + 1.5 seconds.
  co_await pause(std::chrono::seconds(10));
  if (held) held->setOnFrame({});
  exercise->letGo();
  const MeasureReport report = measure->stop();
  if (heldPlayer) heldPlayer->pause();
  const bool ok = passed(report);
  // The report has two lines; finish() prefixes the first, so the second carries its "corvane-"
  // here.
  finish(u"exercise "_s + report.line() + u" passed="_s + (ok ? u"yes"_s : u"no"_s) + u"\ncorvane-parts "_s +
             measure->parts(),
         ok ? 0 : 2, launch);
}

}  // namespace Corvane::Startup
