// The home page at 1512 x 982 over a library of episodes made by `bench-said make FOLDER 300`
// (home-frames.sh makes it): the route change to home (the page made in its loader, as the
// window does) with the main thread's processor time until the render thread takes its first
// frame, beside two 60 Hz frames, and the time until the overview's later parts, made over the
// next frames, are all there; the frames while the facts are read off the main thread, the ready page standing
// still, the archive opened while what was said is read off the main thread, and a phrase typed
// into the archive's search field at ten keys a second, each frame beside the 16.7 ms budget
// (FrameRun). Run it under Xvfb:
//   Corvane/testing/under-xvfb.sh build/bench/app/bench-home-frames FOLDER [SECONDS]
#include "AppRouter.hpp"
#include "FrameRun.hpp"
#include "HomePage.hpp"
#include "Library.hpp"
#include "StudioSetup.hpp"

#include <QCoroTask>
#include <QEventLoop>

#include <atomic>
#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

// The processor time of a thread's clock (the caller's, or another thread's), in milliseconds.
double threadMs(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it is measured
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench-home-frames FOLDER [SECONDS]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const double seconds = FrameRun::seconds(argc, argv, 2);
  StudioSetup setup(folder, nullptr);
  Library library(folder, Library::State::loading, &setup, nullptr);
  QCoro::waitFor(library.refresh());
  AppRouter router(Route::to(Route::Kind::home), nullptr, nullptr);

  // The window first shows another place in the page frame, as the studio does before the
  // route to home; then the route to home, which puts the home page in its place.
  auto shown = FrameRun::show(u"import QtQuick.Layouts\nimport Corvane.Navigation\nimport Corvane.Home"_s,
                              uR"(    property bool home: false
    Loader {
        anchors.fill: parent
        active: !shown.home
        sourceComponent: PlaceFrame {
            toolbar: [
                StyledText { textStyle: "textTitle2"; color: Theme.colors.labelToken; text: "Settings" },
                Item { Layout.fillWidth: true }
            ]
            StyledText { x: 32; y: 28; textStyle: "textBodyLarge"; text: "Where the studio keeps your episodes." }
        }
    }
    Loader {
        anchors.fill: parent
        active: shown.home
        sourceComponent: HomeScreen { home: HomePage { library: shown.library; router: shown.router } }
    })"_s,
                              {{u"library"_s, QVariant::fromValue<QObject*>(&library)},
                               {u"router"_s, QVariant::fromValue<QObject*>(&router)}},
                              {1512, 982});
  if (!shown.window) return 1;
  QTest::qWait(1000);

  // The main thread's processor time when the render thread has taken the first frame of the
  // page (read there while the main thread waits on it): the work that frame cost the main
  // thread. The swap is waited for asleep in an event loop, so the time until it is the work of
  // the change and of what the main thread did meanwhile, not a loop spinning while the render
  // thread draws.
  clockid_t mainClock{};
  pthread_getcpuclockid(pthread_self(), &mainClock);
  std::atomic<double> syncedCpu{-1};
  QEventLoop waiting;
  const auto synced = QObject::connect(
      shown.window, &QQuickWindow::afterSynchronizing, shown.window,
      [&] {
        if (syncedCpu.load() < 0) syncedCpu.store(threadMs(mainClock));
      },
      Qt::DirectConnection);
  const auto first = QObject::connect(shown.window, &QQuickWindow::frameSwapped, &waiting, &QEventLoop::quit,
                                      Qt::QueuedConnection);
  const auto began = std::chrono::steady_clock::now();
  const double cpuBegan = threadMs();
  shown.window->setProperty("home", true);
  shown.window->update();
  waiting.exec();
  const double firstCpu = threadMs() - cpuBegan;
  const double firstWall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  QObject::disconnect(first);
  QObject::disconnect(synced);
  const double frameCpu = syncedCpu.load() - cpuBegan;
  std::printf("home of a library of %lld episodes\n", static_cast<long long>(library.rows().size()));
  std::printf("route change to the first frame of the page: main thread %.2f ms of processor time until the frame was "
              "taken to be drawn (%.2f of two 60 Hz frames), %.2f ms until it was swapped, %.2f ms of wall time until then\n",
              frameCpu, frameCpu / (2 * FrameRun::budgetMs), firstCpu, firstWall);

  QQuickItem* screen = FrameRun::find(shown.window->contentItem(), "HomeScreen");
  auto* page = screen ? qobject_cast<HomePage*>(screen->property("home").value<QObject*>()) : nullptr;
  if (!page) {
    std::puts("no home page");
    return 1;
  }
  // The overview's later parts are made over the frames after the first: when the last is there.
  if (FrameRun::awaited(shown.window->contentItem(), "homeNumbers", 20000))
    std::printf("the overview's parts all made %.2f ms after the route change\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
  else
    std::puts("the overview's numbers never came");
  const auto loading = FrameRun::run(shown.window, std::min(seconds, 3.0), [](std::int64_t) {});
  FrameRun::print("the page while its facts and the index are built", loading);
  if (!QTest::qWaitFor([&] { return page->page() == 3; }, 120000)) {
    std::puts("the page never became ready");
    return 1;
  }
  const auto standing = FrameRun::still(shown.window, seconds);
  FrameRun::print("the ready page standing still, redrawn every frame", standing);

  // The archive: its rows are made as they come into sight, and what was said is read off the
  // main thread as it opens.
  bool prepared = false;
  QObject::connect(page->data(), &HomeData::indexPrepared, page, [&] { prepared = true; });
  const auto opening = FrameRun::run(shown.window, std::min(seconds, 3.0), [&](std::int64_t frame) {
    if (frame == 0) page->setShowAll(true);
  });
  FrameRun::print("the archive opened while what was said is read", opening, &standing);
  if (!QTest::qWaitFor([&] { return prepared; }, 300000)) {
    std::puts("what was said was never read");
    return 1;
  }
  const QString phrase = u"quartz lantern festival"_s;
  qsizetype typed = 0;
  const auto typing = FrameRun::run(shown.window, seconds, [&](std::int64_t frame) {
    if (frame % 6 != 0) return;
    typed = typed % phrase.size() + 1;
    page->setQuery(phrase.left(typed));
  });
  FrameRun::print("typing in the archive's search field, ten keys a second", typing, &standing);
  std::printf("  archive rows at the end: %lld, said rows: %lld\n", static_cast<long long>(page->archive()->rowCount()),
              static_cast<long long>(page->saidCount()));
  return 0;
}
