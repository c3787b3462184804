#include "Agents.hpp"
#include "AppDelegate.hpp"
#include "Desk.hpp"

#include "Producer/OstrelEngine.hpp"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <qcoro/qcorotimer.h>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

// A job that takes a while to end and notes when it has (and, given a start, when it began).
QCoro::Task<> after(int ms, QStringList* log, QString what, QString start = {}) {
  if (!start.isEmpty()) log->append(start);
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(ms);
  co_await timer;
  log->append(what);
}

}  // namespace

TEST(Quit, WaitsForEachEndingInTheDesksOrderThenTheSavesThenClosesTheEngine) {
  QTemporaryDir dir;
  const QString engineLog = dir.filePath(u"engine.log"_s);
  qputenv("FAKE_ENGINE_LOG", engineLog.toUtf8());
  Agents agents(dir.path(), QString::fromUtf8(CORVANE_FAKE_ENGINE));
  ASSERT_NE(agents.ostrel(), nullptr);
  // The engine is running, as it is once the agents have looked.
  bool started = false;
  QCoro::connect(agents.ostrel()->providers(), &agents, [&](auto) { started = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 10'000));

  QStringList log;
  Desk desk;
  QObject take, exporting;
  // The desk takes them in an order of its own; each is awaited before the next starts, so the
  // slow one never ends after the quick one has begun.
  desk.addEnding(&take, [&] { return after(120, &log, u"take kept"_s, u"take stopping"_s); });
  desk.addEnding(&exporting, [&] { return after(10, &log, u"export ended"_s, u"export stopping"_s); });
  desk.setSaves([&] { return after(10, &log, u"saves written"_s); });

  AppDelegate delegate;
  delegate.desk = &desk;
  delegate.ostrel = agents.ostrel();
  bool confirmed = false;
  delegate.applicationShouldTerminate([&] {
    QFile engine(engineLog);
    engine.open(QIODevice::ReadOnly);
    log.append(engine.readAll().contains("{\"jsonrpc\":\"2.0\",\"method\":\"close\"}\n") ? u"engine closed"_s
                                                                                         : u"engine open"_s);
    confirmed = true;
  });
  EXPECT_FALSE(confirmed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed; }, 20'000));
  const QStringList taken{u"take stopping"_s, u"take kept"_s};
  const QStringList exported{u"export stopping"_s, u"export ended"_s};
  const QStringList last{u"saves written"_s, u"engine closed"_s};
  EXPECT_TRUE(log == taken + exported + last || log == exported + taken + last) << log.join(u", "_s).toStdString();
  EXPECT_FALSE(desk.hasEndings());
  qunsetenv("FAKE_ENGINE_LOG");
}

TEST(Quit, WithADeskAloneItStillWaitsForTheDesk) {
  QStringList log;
  Desk desk;
  desk.setSaves([&] { return after(20, &log, u"saves written"_s); });
  AppDelegate delegate;
  delegate.desk = &desk;
  bool confirmed = false;
  delegate.applicationShouldTerminate([&] { confirmed = true; });
  delegate.applicationShouldTerminate([&] { ADD_FAILURE() << "a second quit confirmed again"; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed; }, 5'000));
  EXPECT_EQ(log, QStringList{u"saves written"_s});
}

TEST(Quit, TerminationSignalsQuitAsTheCloseButtonDoes) {
  QStringList log;
  Desk desk;
  QObject take;
  desk.addEnding(&take, [&] { return after(20, &log, u"take kept"_s, u"take stopping"_s); });
  desk.setSaves([&] { return after(10, &log, u"saves written"_s); });
  AppDelegate delegate;
  delegate.desk = &desk;
  int confirmed = 0;
  delegate.quitOnSignals([&] { ++confirmed; });
  // A second signal while the first quit finishes starts no other.
  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_EQ(::raise(SIGINT), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed > 0; }, 5'000));
  EXPECT_EQ(log, (QStringList{u"take stopping"_s, u"take kept"_s, u"saves written"_s}));
  QTest::qWait(50);
  EXPECT_EQ(confirmed, 1);
}
