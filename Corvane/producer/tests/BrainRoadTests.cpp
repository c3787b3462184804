// Turns on the real roads: the real agent engine with fake Claude Code and Codex programs that call
// studio tools through its bridge, the programs run directly with the loopback tool server, and
// the local model against a fake chat server.
#include "TurnFixture.hpp"

#include "Producer/OstrelEngine.hpp"

#include <QProcess>
#include <QTcpServer>

using namespace Corvane;
using namespace Corvane::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Removes an earlier copy first, because QFile::copy refuses to write over an existing file. The
// owner permissions are then set outright, so the copy can be started whatever mode the source
// has. The target path is returned so that a caller can put it straight into a lookup result.
QString copyProgram(const QString& from, const QString& to) {
  QFile::remove(to);
  EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
  QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return to;
}

// Reads one JSON value per non-blank line. A file that cannot be opened gives an empty list, so
// callers check the size before they index. Parsing runs with exceptions off: a broken line
// becomes a discarded value and still counts towards the size.
std::vector<nlohmann::json> logLines(const QString& path) {
  std::vector<nlohmann::json> lines;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.trimmed().isEmpty()) lines.push_back(nlohmann::json::parse(line.toStdString(), nullptr, false));
  return lines;
}

#ifdef CORVANE_OSTREL_BIN

// Each test of this class runs twice, once per Brain in the instantiation below. The same fake
// script is installed under both program names, so the two runs differ in the brain that is chosen
// and not in how the agent behaves.
class EngineRoad : public TurnFixture, public ::testing::WithParamInterface<Brain> {
 protected:
  EngineRoad() {
    const QString bin = dir.filePath(u"bin"_s);
    QDir().mkpath(bin);
    copyProgram(QStringLiteral(CORVANE_PRODUCER_FAKES "/studio_agent.py"), bin + u"/claude"_s);
    copyProgram(QStringLiteral(CORVANE_PRODUCER_FAKES "/studio_agent.py"), bin + u"/codex"_s);
    QFile::copy(QStringLiteral(CORVANE_OSTREL_FAKES "/mcp.py"), bin + u"/mcp.py"_s);
    // Both variables are set before Agents is made, so they are already in this process's
    // environment by the time an engine is started from it.
    qputenv("OSTREL_CLI_PATH", bin.toUtf8());
    qputenv("FAKE_LOG", dir.filePath(u"agent.log"_s).toUtf8());
    agents = std::make_unique<Agents>(folder(), QStringLiteral(CORVANE_OSTREL_BIN));
    make(agents.get());
    producer->setBrain([] { return GetParam(); });
  }
  // The producer goes first because it holds a plain pointer to agents. The engine's close is then
  // waited for, and the variables are removed last, so a closing engine never sees them change and
  // the next test starts without them. The engine pointer is checked because it may be null.
  ~EngineRoad() override {
    producer.reset();
    if (agents && agents->ostrel()) QCoro::waitFor(agents->ostrel()->close());
    qunsetenv("OSTREL_CLI_PATH");
    qunsetenv("FAKE_LOG");
  }
  std::unique_ptr<Agents> agents;
};

TEST_P(EngineRoad, TheAgentChangesTheEpisodeThroughTheBridgeOneUndoStepEach) {
  const QByteArray before = episodeFile();
  // The first text is the prompt the fake agent reacts to; the second is what the thread shows as
  // the user's own words. That is why the first item below reads "Tidy it up" and not "CHANGE
  // please".
  ASSERT_TRUE(QCoro::waitFor(producer->run(ProducerJob::script, u"CHANGE please"_s, u"Tidy it up"_s, episode)));
  const auto& thread = items(key);
  // Four items are expected: the request, the removed marks, the rename and the closing reply. On
  // a mismatch the number of log lines is printed, which tells whether the agent ran at all.
  ASSERT_EQ(thread.size(), 4u) << logLines(dir.filePath(u"agent.log"_s)).size();
  EXPECT_EQ(std::get<ProducerItem::Mine>(thread[0].kind).text, "Tidy it up");
  const auto& marks = std::get<ProducerChange>(thread[1].kind);
  const auto& renamed = std::get<ProducerChange>(thread[2].kind);
  EXPECT_TRUE(std::holds_alternative<ProducerChange::Marks>(marks.made));
  EXPECT_EQ(std::get<ProducerChange::Renamed>(renamed.made).title, "Night trains");
  // The marks step is still in the history but lies under the rename, so it is tested with holds,
  // while undoStep has to be the rename.
  EXPECT_TRUE(episode->history().holds(marks.step));
  EXPECT_EQ(episode->history().undoStep(), renamed.step);
  EXPECT_EQ(replyText(thread[3]), "Took out the fillers and renamed it.");
  EXPECT_TRUE(producer->thread(key)->ostrel.has_value());  // the next turn resumes the engine's session
  // The agent saw each tool's answer; episode.json changed.
  const auto log = logLines(dir.filePath(u"agent.log"_s));
  ASSERT_FALSE(log.empty());
  // The last log line is the list of tool answers in the order of the calls, so this also pins
  // that the marks were removed before the rename.
  EXPECT_EQ(log.back(), nlohmann::json({"Done: remove_marks", "Done: rename_episode"}));
  const QByteArray after = episodeFile();
  EXPECT_TRUE(after.contains("Night trains"));
  EXPECT_NE(after, before);
  // Both steps undone through the episode: the file is as it was.
  episode->undo();
  // The first undo took back the rename and this one takes back the marks. Had both changes shared
  // one step, the second undo would have nothing of this turn left to take back.
  episode->undo();
  EXPECT_FALSE(episode->history().holds(renamed.step));
  EXPECT_EQ(episodeFile(), before);
}

TEST_P(EngineRoad, StopWhileStreamingEndsWithTheStoppedNote) {
  producer->send(u"SLOW please"_s, {});
  // Waits for a piece of the reply and not for its end, so that stop meets a turn that is still
  // streaming. Two items are needed, the request and the partial reply, before the last one can be
  // read as a reply.
  ASSERT_TRUE(until([&] {
    const auto* thread = producer->thread(u"studio"_s);
    return thread && thread->items.size() >= 2 && replyText(thread->items.back()).find("and listening") != std::string::npos;
  })) << "no reply streamed";
  ASSERT_TRUE(producer->activeOstrelSession());
  producer->stop();
  EXPECT_FALSE(producer->working());
  // This is a copy and not a reference. The comparison after the wait needs the thread as it was
  // at the stop; a reference would compare the thread with itself.
  const auto stopped = items(u"studio"_s);
  EXPECT_EQ(noteKind(stopped.back()), ProducerNote::Kind::stopped);
  // Runs the event loop for half a second, giving events that the agent still sends a chance to
  // arrive and wrongly change the thread.
  QTest::qWait(500);
  EXPECT_EQ(items(u"studio"_s), stopped);  // later events are not taken
}

// The returned words become the suffixes of the test names, so a failure shows which program's run
// it came from.
INSTANTIATE_TEST_SUITE_P(Programs, EngineRoad, ::testing::Values(Brain::claudeCode, Brain::codex),
                         [](const auto& info) { return info.param == Brain::claudeCode ? "claude" : "codex"; });

#endif

// Claude Code and Codex run directly: a fake program on the login shell's search path.
class DirectRoad : public TurnFixture {
 protected:
  // Agents gets no engine binary here, unlike EngineRoad, so turns go to the programs that find()
  // installs.
  DirectRoad() {
    bin = dir.filePath(u"bin"_s);
    QDir().mkpath(bin);
    agents = std::make_unique<Agents>(folder(), std::nullopt);
    make(agents.get());
  }
  // Installs the fake under the names asked for and makes the lookup report exactly those. With
  // both flags false the result is an empty list, which is how a missing program is staged. It
  // must run before turn(), since the lookup's result decides what can be started.
  void find(bool claude, bool codex) {
    Agents::Found found;
    if (claude)
      found[Brain::claudeCode] = {copyProgram(QStringLiteral(CORVANE_PRODUCER_DIRECT_FAKE), bin + u"/claude"_s), true};
    if (codex) found[Brain::codex] = {copyProgram(QStringLiteral(CORVANE_PRODUCER_DIRECT_FAKE), bin + u"/codex"_s), true};
    // The test's bin folder comes first on the path, so the fake wins over an installed program of
    // the same name. The log path travels in this map and not in the process environment, so there
    // is nothing to unset afterwards.
    Agents::Environment environment{{u"PATH"_s, bin + u":/usr/bin:/bin"_s},
                                    {u"HOME"_s, dir.path()},
                                    {u"FAKE_LOG"_s, dir.filePath(u"agent.log"_s)}};
    // The results are captured by copy because the stored function outlives this call and may be
    // asked again.
    agents->setLookup([found, environment]() -> QCoro::Task<Agents::Looked> { co_return Agents::Looked{environment, found}; });
    // The local model is answered as unavailable without looking, so a chat server running on the
    // machine cannot influence these tests.
    agents->setLocalCheck([](Agents::LocalModel) -> QCoro::Task<Agents::Availability> { co_return Agents::Availability::unavailable; });
    QCoro::waitFor(agents->look());
  }
  // Sends to the thread on screen, which is the studio's here, and runs the event loop until the
  // turn is over. Log lines and thread items can therefore be read as soon as this returns.
  void turn(Brain brain, const QString& message) {
    producer->setBrain([brain] { return brain; });
    producer->send(message, {});
    ASSERT_TRUE(until([&] { return !producer->working(); }));
  }
  QString bin;
  std::unique_ptr<Agents> agents;
};

TEST_F(DirectRoad, ClaudeCodeGetsItsSessionToolsFileAndOneServer) {
  find(true, false);
  turn(Brain::claudeCode, u"First"_s);
  const std::string session = producer->thread(u"studio"_s)->claude.value();
  // Comparing the identifier with its own lower-case form fails as soon as it holds one upper-case
  // letter.
  EXPECT_EQ(QString::fromStdString(session), QString::fromStdString(session).toLower());
  EXPECT_TRUE(producer->thread(u"studio"_s)->claudeBegan);
  turn(Brain::claudeCode, u"Second"_s);
  const auto log = logLines(dir.filePath(u"agent.log"_s));
  ASSERT_EQ(log.size(), 2u);
  auto arguments = [&](int i) { return log[i]["args"].get<std::vector<std::string>>(); };
  // Gives the argument that follows a flag, or an empty string when the flag is absent or comes
  // last. For the arguments "--resume", "abc" it gives "abc"; the first turn has no "--resume", so
  // the check for an empty string below proves that nothing was resumed.
  auto after = [](const std::vector<std::string>& args, const std::string& flag) {
    const auto at = std::find(args.begin(), args.end(), flag);
    return at == args.end() || at + 1 == args.end() ? std::string() : *(at + 1);
  };
  EXPECT_EQ(after(arguments(0), "--session-id"), session);
  EXPECT_EQ(after(arguments(0), "--resume"), "");
  EXPECT_EQ(after(arguments(1), "--resume"), session);
  // Both turns must meet the same rules for the tools file: readable and writable by its owner
  // alone while the program ran, and gone once the turn is over.
  for (int i : {0, 1}) {
    EXPECT_EQ(log[i]["mode"], "0o600");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(after(arguments(i), "--mcp-config"))));  // removed after the turn
    EXPECT_EQ(log[i]["token"], nullptr);  // Claude Code reads its token from the file only
  }
  // One server, one path per turn; the first path answers no more.
  const auto url = [&](int i) {
    // The tools file no longer exists at this point, so its text comes from the log. It is JSON
    // held inside a JSON string, hence the second parse before the address can be read.
    return QUrl(QString::fromStdString(
        nlohmann::json::parse(log[i]["config"].get<std::string>())["mcpServers"]["studio"]["url"].get<std::string>()));
  };
  // An equal port shows that the server is shared by the turns, and a differing path shows that
  // each turn got its own way in.
  EXPECT_EQ(url(0).port(), url(1).port());
  EXPECT_NE(url(0).path(), url(1).path());
  const auto& thread = items(u"studio"_s);
  ASSERT_EQ(thread.size(), 4u);
  EXPECT_EQ(replyText(thread[1]), "Answer: marked");
  EXPECT_EQ(producer->workFolder(), QDir(folder()).filePath(u"work"_s));
}

TEST_F(DirectRoad, CodexGetsTheTokenOnlyInItsEnvironmentAndResumes) {
  find(false, true);
  turn(Brain::codex, u"First"_s);
  // The identifier comes from the fake program's output and is kept on the thread; the second run
  // must then carry it among its arguments.
  EXPECT_EQ(producer->thread(u"studio"_s)->codex, "thread-1");
  turn(Brain::codex, u"Second"_s);
  const auto log = logLines(dir.filePath(u"agent.log"_s));
  ASSERT_EQ(log.size(), 2u);
  const auto second = log[1]["args"].get<std::vector<std::string>>();
  EXPECT_NE(std::find(second.begin(), second.end(), "thread-1"), second.end());
  const std::string token = log[0]["token"].get<std::string>();
  EXPECT_EQ(token.size(), 64u);
  // Searches inside each argument instead of comparing whole ones, so a token embedded in a longer
  // option would be found too.
  for (const auto& argument : log[0]["args"]) EXPECT_EQ(argument.get<std::string>().find(token), std::string::npos);
  EXPECT_EQ(replyText(items(u"studio"_s)[1]), "Answer: marked");
}

// The lookup reports no programs, so the turn ends with a note. The note has to name the brain
// that was asked for, not just say that something is missing.
TEST_F(DirectRoad, AProgramNotFoundGivesItsNote) {
  find(false, false);
  turn(Brain::claudeCode, u"Hello"_s);
  const auto& note = std::get<ProducerNote>(items(u"studio"_s).back().kind);
  EXPECT_EQ(note.kind(), ProducerNote::Kind::missing);
  EXPECT_EQ(note.brain(), Brain::claudeCode);
}

// The local model against the fake chat-completions server.
class LocalRoad : public TurnFixture {
 protected:
  // One server process serves the whole suite. Its first line of output is the port it listens on;
  // if nothing comes within 30 seconds the port stays 0 and SetUp skips the tests.
  static void SetUpTestSuite() {
    server = new QProcess;
    server->start(u"python3"_s, {QStringLiteral(CORVANE_PRODUCER_LOCAL_FAKE)});
    if (server->waitForReadyRead(30000)) port = server->readLine().trimmed().toInt();
  }
  static void TearDownTestSuite() {
    // The process is killed and then waited for, so it has really ended before its QProcess is
    // deleted.
    server->kill();
    server->waitForFinished();
    delete server;
  }
  LocalRoad() {
    agents = std::make_unique<Agents>(folder(), std::nullopt);
    (void)agents->setLocalModel(QString(), QString());  // what an earlier test named is forgotten
    make(agents.get());
    producer->setBrain([] { return Brain::builtIn; });
  }
  // Clears the named model again, so a test that runs afterwards does not begin with this one's
  // endpoint.
  ~LocalRoad() override { (void)agents->setLocalModel(QString(), QString()); }
  void SetUp() override {
    if (!port) GTEST_SKIP() << "the fake chat server did not start (python3 missing?)";
  }
  // Names the endpoint, where an empty result means it was accepted, and then waits up to 3
  // seconds for the availability to leave both "unavailable" and "off". The outcome of the wait is
  // not asserted here; tests that depend on it check builtIn() themselves.
  void name(const QString& url) {
    EXPECT_EQ(agents->setLocalModel(url, u"qwen2.5-7b"_s), std::nullopt);
    until([&] { return agents->builtIn() != Agents::Availability::unavailable && agents->builtIn() != Agents::Availability::off; }, 3000);
  }
  // Uses one text both as the prompt and as the words shown in the thread, and returns when the
  // turn is over. The fake server picks its behaviour from this text.
  void job(const QString& prompt) { ASSERT_TRUE(QCoro::waitFor(producer->run(ProducerJob::script, prompt, prompt, episode))); }
  static inline QProcess* server = nullptr;
  static inline int port = 0;
  std::unique_ptr<Agents> agents;
};

TEST_F(LocalRoad, RepliesToolsRevisionsAndFailures) {
  name(QStringLiteral("http://127.0.0.1:%1/v1").arg(port));
  ASSERT_EQ(agents->builtIn(), Agents::Availability::ready);
  // The jobs share one thread, so the indexes below run on: hello fills items 0 and 1, the tool
  // job 2 to 4 and the revision 5 to 7.
  job(u"Say hello"_s);
  ASSERT_EQ(items(key).size(), 2u);
  if (auto kind = noteKind(items(key)[1])) ADD_FAILURE() << "note " << int(*kind);
  EXPECT_EQ(replyText(items(key)[1]), "Hello world");
  // A tool call changes the episode as one undo step, between two requests.
  job(u"TOOL rename it"_s);
  const auto& change = std::get<ProducerChange>(items(key)[3].kind);
  EXPECT_EQ(std::get<ProducerChange::Renamed>(change.made).title, "Night trains");
  // The card must carry the step that the history would undo next, since that match is what lets
  // the card offer its undo.
  EXPECT_EQ(episode->history().undoStep(), change.step);
  EXPECT_EQ(replyText(items(key)[4]), "Renamed it: Done: rename_episode");
  // The conversation continues: system, hello, answer, the request, the call, its answer, the reply.
  ASSERT_EQ(producer->builtInTranscripts().at(key)->size(), 7u);
  // One request leaves two replies here: the text before the revision stays as item 6, and the new
  // text follows as item 7.
  job(u"REVISE"_s);
  EXPECT_EQ(replyText(items(key)[6]), "Hello");
  EXPECT_EQ(replyText(items(key)[7]), "Hi there");
  // The context overflows: the stored conversation goes.
  job(u"LONG"_s);
  EXPECT_EQ(noteKind(items(key).back()), ProducerNote::Kind::tooLong);
  // The thread keeps its items and shows the note; what has gone is the stored message list, so
  // the next request would not send the overlong conversation again.
  EXPECT_FALSE(producer->builtInTranscripts().contains(key));
}

TEST_F(LocalRoad, LoadingUnreachableAndNoneNamed) {
  // No endpoint named: no turn starts, and the note says what the Producer can run on.
  job(u"Hello"_s);
  EXPECT_EQ(noteKind(items(key).back()), ProducerNote::Kind::noLocalModel);
  // Named and ready, then still loading when asked.
  name(QStringLiteral("http://127.0.0.1:%1/v1").arg(port));
  producer->setCatalogue({});
  // The check is replaced by one that answers ready for whatever address is named. The loading
  // endpoint therefore passes as available, and the trouble shows up only when the turn asks it
  // for a reply.
  agents->setLocalCheck([](Agents::LocalModel) -> QCoro::Task<Agents::Availability> { co_return Agents::Availability::ready; });
  name(QStringLiteral("http://127.0.0.1:%1/loading/v1").arg(port));
  ASSERT_EQ(agents->builtIn(), Agents::Availability::ready);
  job(u"Hello"_s);
  const auto& failed = std::get<ProducerNote>(items(key).back().kind);
  EXPECT_EQ(failed.kind(), ProducerNote::Kind::failed);
  EXPECT_EQ(failed.brain(), Brain::builtIn);
  // Listening without a port lets the system choose a free one. Once the listener is closed, the
  // number is known and nobody answers there, which gives a refused connection without relying on
  // a fixed port.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 free = closed.serverPort();
  closed.close();
  name(QStringLiteral("http://127.0.0.1:%1/v1").arg(free));
  job(u"Hello"_s);
  EXPECT_EQ(noteKind(items(key).back()), ProducerNote::Kind::unreachable);
}

}  // namespace
