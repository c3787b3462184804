/*
 * Runs Desk's quit through a real Qt event loop and checks the order it keeps: the endings of
 * running work first, then the saves, then either the end of the quit or a hold that waits for the
 * user. The tests register coroutines that log or flip flags, start finishForQuit, and spin events
 * until a flag turns or a limit passes. The last test leaves quitting aside and checks when the
 * open episode and the tabs announce a change.
 */
#include "Desk.hpp"
#include "NavigationTexts.hpp"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs a quit to its end (or until `limit`), answering whether it ended.
bool quit(Desk& desk, std::chrono::milliseconds limit = 5s) {
  bool done = false;
  [](Desk& d, bool& flag) -> QCoro::Task<> {
    co_await d.finishForQuit();
    flag = true;
  }(desk, done);
  // The quit moves on only while events are processed, so the wait has to spin the loop rather
  // than sleep. A quit that ended at once is already true at the first check.
  return QTest::qWaitFor([&] { return done; }, int(limit.count())) || done;
}

// Suspends on a real timer, so that other coroutines get a turn during the wait. The timer is
// started before the await because QCoro doesn't suspend on an inactive one.
QCoro::Task<> pause(std::chrono::milliseconds length) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(length);
  co_await timer;
}

// An owner of running work that logs what its ending does.
QObject* owner(QObject* parent, const QString& name) {
  // The parent deletes the object. The name matters where a Desk has to tell the user which work
  // is still running.
  auto* object = new QObject(parent);
  object->setObjectName(name);
  return object;
}

}  // namespace

// No saves are set either, so this also covers a Desk that was never given any.
TEST(Desk, QuitWithNothingRunningEndsAtOnce) {
  Desk desk;
  EXPECT_TRUE(quit(desk, 100ms));
}

TEST(Desk, EndingsOneAtATimeThenTheSaves) {
  Desk desk;
  QObject parent;
  QStringList log;
  int running = 0;
  auto ending = [&](QString name) {
    // The name is captured by value, since the parameter is gone by the time the Desk runs the
    // ending.
    return [&, name]() -> QCoro::Task<> {
      // The count stays at 1 for the 20 ms pause, so a second ending of this kind that began
      // meanwhile would read 2.
      EXPECT_EQ(++running, 1) << "endings run side by side";
      co_await pause(20ms);
      log << name;
      --running;
    };
  };
  QObject* recording = owner(&parent, u"recording"_s);
  desk.addEnding(recording, ending(u"recording stopped"_s));
  QObject* exporting = owner(&parent, u"export"_s);
  desk.addEnding(exporting, [&, exporting]() -> QCoro::Task<> {
    desk.removeEnding(exporting);  // already taken off: finds nothing
    co_await pause(10ms);
    log << u"export cancelled"_s;
    // Work that starts while the endings run is taken in a later pass.
    desk.addEnding(owner(&parent, u"late"_s), ending(u"late ended"_s));
  });
  desk.setSaves([&]() -> QCoro::Task<> {
    co_await pause(10ms);
    log << u"saves written"_s;
  });
  ASSERT_TRUE(quit(desk));
  // Recording, export, late and saves make four. Only the place of the saves is fixed; the order
  // among the endings is left open.
  ASSERT_EQ(log.size(), 4);
  EXPECT_EQ(log.last(), u"saves written"_s);
  EXPECT_TRUE(log.contains(u"recording stopped"_s) && log.contains(u"export cancelled"_s) &&
              log.contains(u"late ended"_s));
  EXPECT_FALSE(desk.hasEndings());
}

TEST(Desk, OneEndingPerOwnerAndNoneForAGoneOwner) {
  Desk desk;
  QSignalSpy working(&desk, &Desk::workingChanged);
  QStringList log;
  auto* first = new QObject;
  desk.addEnding(first, [&]() -> QCoro::Task<> {
    log << u"earlier"_s;
    co_return;
  });
  // The same owner again: this ending replaces the first one, so "earlier" must never reach the
  // log.
  desk.addEnding(first, [&]() -> QCoro::Task<> {
    log << u"later"_s;
    co_return;
  });
  auto* gone = new QObject;
  desk.addEnding(gone, [&]() -> QCoro::Task<> {
    log << u"gone"_s;
    co_return;
  });
  delete gone;
  // Only the step from no work to some work signals. Replacing an ending and losing an owner while
  // `first` still has one change nothing.
  EXPECT_EQ(working.count(), 1);
  ASSERT_TRUE(quit(desk));
  EXPECT_EQ(log, QStringList{u"later"_s});
  // The second signal comes when the quit has taken the last ending.
  EXPECT_EQ(working.count(), 2);
  desk.removeEnding(first);  // nothing to remove
  delete first;
}

TEST(Desk, AnEndingThatSavesIsAwaited) {
  Desk desk;
  QObject parent;
  int inFlight = 0;
  bool written = false;
  desk.setSaves([&]() -> QCoro::Task<> {
    while (inFlight > 0) co_await pause(5ms);
    written = true;
  });
  // The ending returns at once but leaves inFlight at 1 for 40 ms. The saves poll every 5 ms until
  // it is 0, and the quit has to wait for them.
  desk.addEnding(owner(&parent, u"take"_s), [&]() -> QCoro::Task<> {
    ++inFlight;
    QTimer::singleShot(40ms, [&] { --inFlight; });
    co_return;
  });
  ASSERT_TRUE(quit(desk));
  EXPECT_TRUE(written);
}

// Saves that still failed hold the quit with what to tell the user, until the user quits anyway.
TEST(Desk, AHeldQuitSaysWhyAndEndsOnlyWhenTheUserSaysSo) {
  Desk desk;
  desk.setSaves([&]() -> QCoro::Task<> {
    co_await pause(5ms);
    desk.holdQuit(u"The last change couldn't be saved."_s);
  });
  EXPECT_FALSE(quit(desk, 200ms));
  EXPECT_TRUE(desk.quitStalled());
  // True although a save failed: it says that the saves have run to their end, not that they
  // succeeded.
  EXPECT_TRUE(desk.savesWritten());
  EXPECT_EQ(desk.stillRunning(), u"The last change couldn't be saved."_s);
  QSignalSpy finished(&desk, &Desk::quitFinished);
  desk.quitAnyway();
  // No events run between the call and this check, so quitFinished has to be emitted inside
  // quitAnyway.
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(desk.quitStalled());
  EXPECT_EQ(desk.stillRunning(), NavigationTexts::stillSaving) << "the next quit starts afresh";
}

// The watchdog's 50 ms are shorter than the 100 ms the saves take, so the stall shows while the
// saves are still unwritten. They must also run although the hung ending never returns.
TEST(Desk, AHungEndingIsNamedAndQuitOfferedOnceSavesAreWritten) {
  Desk desk;
  desk.setWatchdog(50ms);
  QObject parent;
  bool released = false;
  desk.addEnding(owner(&parent, u"Recording"_s), [&]() -> QCoro::Task<> {
    while (!released) co_await pause(5ms);
  });
  bool savesDone = false;
  desk.setSaves([&]() -> QCoro::Task<> {
    co_await pause(100ms);
    savesDone = true;
  });
  bool done = false;
  // The lambda captures nothing and takes parameters instead: its closure is a temporary that dies
  // with this statement, while parameters live in the coroutine's own frame.
  [](Desk& d, bool& flag) -> QCoro::Task<> {
    co_await d.finishForQuit();
    flag = true;
  }(desk, done);
  ASSERT_TRUE(QTest::qWaitFor([&] { return desk.quitStalled(); }, 2000));
  EXPECT_TRUE(desk.stillRunning().contains(u"Recording"_s)) << desk.stillRunning().toStdString();
  EXPECT_FALSE(desk.savesWritten());
  desk.quitAnyway();  // refused while saves are in flight
  QTest::qWait(20);
  EXPECT_FALSE(done);
  ASSERT_TRUE(QTest::qWaitFor([&] { return desk.savesWritten(); }, 2000));
  EXPECT_TRUE(savesDone);
  desk.quitAnyway();
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 1000));
  EXPECT_FALSE(desk.quitStalled());
  // Lets the hung ending leave its loop. The 30 ms give its 5 ms polls time to see the flag before
  // the locals it refers to go.
  released = true;
  QTest::qWait(30);
}

TEST(Desk, OpenEpisodeAndTabs) {
  Desk desk;
  QSignalSpy episode(&desk, &Desk::episodeChanged);
  QSignalSpy plan(&desk, &Desk::planTabChanged);
  auto a = std::make_shared<QObject>();
  auto b = std::make_shared<QObject>();
  desk.setEpisode(a);
  desk.setEpisode(a);
  desk.setEpisode(b);  // B opens while A's screen goes
  // A is no longer the open episode, so clearing it must leave B open and signal nothing. The
  // count of 2 is A once, despite being set twice, and B.
  desk.clearEpisode(a.get());
  EXPECT_EQ(desk.openEpisode(), b);
  EXPECT_EQ(episode.count(), 2);
  desk.clearEpisode(b.get());
  EXPECT_EQ(desk.openEpisode(), nullptr);
  EXPECT_EQ(desk.planTab(), PlanTab::script);
  EXPECT_EQ(desk.clipsTab(), ClipsTab::moments);
  // Already the current tab, so only the change to research counts.
  desk.setPlanTab(PlanTab::script);
  desk.setPlanTab(PlanTab::research);
  EXPECT_EQ(plan.count(), 1);
  EXPECT_FALSE(desk.bring());
}
