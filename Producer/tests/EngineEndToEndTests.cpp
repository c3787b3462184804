// The engine client with the real engine and the fake Claude Code of the engine's own tests.
#include "Producer/Instructions.hpp"
#include "Producer/OstrelEngine.hpp"
#include "ProducerTestSupport.hpp"

#include <QDirIterator>
#include <gtest/gtest.h>

using namespace Producer;
using namespace Producer::test;

namespace {

#ifdef PRODUCER_OSTREL_BIN

// Processes whose command line holds `marker` as one of its arguments.
int processesWith(const QByteArray& marker) {
  int count = 0;
  QDirIterator it("/proc");
  while (it.hasNext()) {
    QString entry = it.next();
    bool number = false;
    QFileInfo(entry).fileName().toInt(&number);
    if (!number) continue;
    QByteArray stat = readAll(entry + "/stat");
    qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
    if (readAll(entry + "/cmdline").split('\0').contains(marker)) ++count;
  }
  return count;
}

TEST(EngineEndToEnd, QuittingEndsTheEngineAndTheAgentsItRuns) {
  QTemporaryDir home;
  QString bin = home.filePath("bin");
  QDir().mkpath(bin);
  QDir().mkpath(home.filePath("work"));
  ASSERT_TRUE(QFile::copy(PRODUCER_OSTREL_FAKES "/fake_claude.py", bin + "/claude"));
  ASSERT_TRUE(QFile::copy(PRODUCER_OSTREL_FAKES "/mcp.py", bin + "/mcp.py"));
  QFile(bin + "/claude").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // The hanging agent sleeps for a time no other process here uses.
  QByteArray sleep = QByteArray::number(3000 + ::getpid() % 5000);
  Environment environment{{"HOME", home.path()},          {"PATH", "/usr/bin:/bin"},
                          {"OSTREL_CLI_PATH", bin},       {"XDG_DATA_HOME", home.filePath("data")},
                          {"FAKE_SLEEP", QString(sleep)}, {"FAKE_LOG", home.filePath("agent.log")},
                          {"TMPDIR", QDir::tempPath()}};
  OstrelEngine engine(PRODUCER_OSTREL_BIN, home.filePath("ostrel"), environment, {});

  OstrelTurn turn;
  turn.prompt = "HANG until stopped";
  turn.model = "claude-code";
  turn.folder = home.filePath("work");
  turn.instructions = Instructions::ostrelProducer();
  AgentStream events = engine.run(turn);
  auto first = QCoro::waitFor(events.next());
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->kind, AgentEvent::Kind::started);
  ASSERT_TRUE(eventually([&] { return processesWith(sleep) > 0; }, std::chrono::seconds(20)));

  QCoro::waitFor(engine.close());
  QList<AgentEvent> rest = collect(std::move(events));
  ASSERT_FALSE(rest.isEmpty());
  EXPECT_EQ(rest.back().kind, AgentEvent::Kind::finished);
  EXPECT_TRUE(eventually([&] { return processesWith(sleep) == 0; }, std::chrono::seconds(5)));
}

#endif

}  // namespace
