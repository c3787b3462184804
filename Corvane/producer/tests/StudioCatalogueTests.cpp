// Turns with the studio's own catalogue on the studio tools' fixture episode: through the real
// agent engine, a fake Claude Code and Codex take out the fillers and rename the episode, each
// change one undo step with its record in the thread.
#include "StudioToolsFixture.hpp"

#include "Agents.hpp"
#include "ProducerData.hpp"

#include "Producer/OstrelEngine.hpp"

#include <QTest>

using namespace Corvane;
using namespace Qt::Literals::StringLiterals;

namespace {

#ifdef CORVANE_OSTREL_BIN

class StudioCatalogue : public Corvane::testing::ToolsTest, public ::testing::WithParamInterface<Brain> {
 protected:
  StudioCatalogue() {
    const QString bin = dir.filePath(u"bin"_s);
    QDir().mkpath(bin);
    // Both program names get the same script, so whichever brain the test parameter picks finds
    // its fake in bin.
    for (const auto* name : {"claude", "codex"}) {
      const QString to = bin + u'/' + QString::fromLatin1(name);
      QFile::copy(QStringLiteral(CORVANE_PRODUCER_FAKES "/studio_agent.py"), to);
      // The copies are started as programs, so the owner needs the execute right.
      QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QFile::copy(QStringLiteral(CORVANE_OSTREL_FAKES "/mcp.py"), bin + u"/mcp.py"_s);
    // Set before Agents is constructed, and unset in the destructor only after the engine has
    // closed.
    qputenv("OSTREL_CLI_PATH", bin.toUtf8());
    QDir().mkpath(dir.filePath(u"Producer"_s));
    agents = std::make_unique<Agents>(dir.filePath(u"Producer"_s), QStringLiteral(CORVANE_OSTREL_BIN));
    producer = std::make_unique<ProducerData>(agents.get(), nullptr, nullptr, nullptr, dir.filePath(u"Producer"_s),
                                              nullptr);
    producer->setBrain([] { return GetParam(); });
  }
  ~StudioCatalogue() override {
    // ProducerData holds a plain pointer to agents, so it has to go before the engine is closed
    // and agents is destroyed.
    producer.reset();
    QCoro::waitFor(agents->ostrel()->close());
    qunsetenv("OSTREL_CLI_PATH");
  }
  std::unique_ptr<Agents> agents;
  std::unique_ptr<ProducerData> producer;
};

TEST_P(StudioCatalogue, FillersOutAndRenamedTwoStepsTwoCards) {
  const QByteArray before = saved();
  ASSERT_TRUE(QCoro::waitFor(producer->run(ProducerJob::script, u"CHANGE please"_s, u"Tidy it up"_s, episode)));
  // Four items in order: the message asked, the marks change, the rename, the reply.
  const auto& items = producer->threads().at(u"e_tools"_s).items;
  ASSERT_EQ(items.size(), 4u);
  const auto& marks = std::get<ProducerChange>(items[1].kind);
  const auto& renamed = std::get<ProducerChange>(items[2].kind);
  EXPECT_EQ(std::get<ProducerChange::Marks>(marks.made).fillers, 2);
  EXPECT_EQ(std::get<ProducerChange::Renamed>(renamed.made).title, "Night trains");
  EXPECT_TRUE(episode->history().holds(marks.step));
  // The rename came last, so its step is the one undo would take next, while the marks step lies
  // beneath it.
  EXPECT_EQ(episode->history().undoStep(), renamed.step);
  EXPECT_EQ(std::get<ProducerItem::Reply>(items[3].kind).text, "Took out the fillers and renamed it.");
  EXPECT_TRUE(saved().contains("Night trains"));
  // One undo for each change; the saved bytes must then equal those from before the turn, not
  // merely look alike.
  episode->undo();
  episode->undo();
  EXPECT_EQ(saved(), before);
}

// The last argument names the two instances claude and codex, so a failure tells which program it
// was.
INSTANTIATE_TEST_SUITE_P(Programs, StudioCatalogue, ::testing::Values(Brain::claudeCode, Brain::codex),
                         [](const auto& info) { return info.param == Brain::claudeCode ? "claude" : "codex"; });

#endif

}  // namespace
