// Claude Code and Codex run directly: command lines, output reading, the tools file, and whole
// turns against fake programs that call the loopback tool server.
#include "Producer/AgentProcess.hpp"
#include "Producer/ClaudeCode.hpp"
#include "Producer/Codex.hpp"
#include "Producer/Instructions.hpp"
#include "Producer/ToolServer.hpp"
#include "Producer/ToolsFile.hpp"
#include "ProducerTestSupport.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Producer;
using namespace Producer::test;
using Json = nlohmann::json;

namespace {

TEST(ClaudeCodeDriver, BuildsItsCommandLine) {
  // The fields are the session id, whether to resume it, the path of the tools file and the system
  // prompt.
  ClaudeCode::Turn turn{"0b6f2c1e-8a4d-4c55-9f4e-3f2a6c1d9e70", false, "/run/user/1000/corvane-tools-x.json",
                        "Be brief."};
  // The list is compared whole, so an added, dropped or moved option fails the test. That matters
  // for options followed by a value, which must stay directly behind their name.
  QStringList expected{"--session-id",
                       turn.session,
                       "-p",
                       "--output-format",
                       "stream-json",
                       "--include-partial-messages",
                       "--verbose",
                       "--setting-sources",
                       "local",
                       "--strict-mcp-config",
                       "--mcp-config",
                       turn.tools,
                       "--tools",
                       "WebSearch,WebFetch",
                       "--allowedTools",
                       "WebSearch,WebFetch,mcp__studio",
                       "--effort",
                       "medium",
                       "--system-prompt",
                       "Be brief."};
  EXPECT_EQ(ClaudeCode::arguments(turn), expected);
  // Resuming changes the first option alone; the session id keeps its place behind it.
  turn.resume = true;
  expected[0] = "--resume";
  EXPECT_EQ(ClaudeCode::arguments(turn), expected);
}

TEST(ClaudeCodeDriver, WritesOneHttpServerInItsToolsFile) {
  // The port and path form the loopback address, and the token goes into a header of the file, so
  // it need not appear among the arguments. The whole text is compared, so the order of keys
  // counts too.
  EXPECT_EQ(
      ClaudeCode::toolsFile(40123, "/mcp/0123456789abcdef", "ab12"),
      R"({"mcpServers":{"studio":{"headers":{"Authorization":"Bearer ab12"},"type":"http","url":"http://127.0.0.1:40123/mcp/0123456789abcdef"}}})");
}

// One output line and the events it must give; the reading tests of both drivers share it.
struct LineCase {
  const char* line;
  QList<AgentEvent> events;
};

TEST(ClaudeCodeDriver, ReadsItsStreamedOutput) {
  // A tool of the studio server loses its prefix, so "mcp__studio__write_script" becomes
  // "write_script", while WebSearch stays as it is. Text under a parent tool call gives nothing,
  // though a parent of null counts as none. Only is_error with the boolean true makes a failure:
  // the string "yes" does not. Its words come from result, else from subtype, else they are empty.
  // Lines of another shape are passed over without an event.
  const LineCase cases[] = {
      {R"({"type":"system","subtype":"init","session_id":"s-1"})", {AgentEvent::started("s-1")}},
      {R"({"type":"system","subtype":"status","session_id":"s-1"})", {}},
      {R"({"type":"stream_event","event":{"type":"content_block_start","content_block":{"type":"tool_use","name":"mcp__studio__write_script"}}})",
       {AgentEvent::tool("write_script")}},
      {R"({"type":"stream_event","event":{"type":"content_block_start","content_block":{"type":"tool_use","name":"WebSearch"}}})",
       {AgentEvent::tool("WebSearch")}},
      {R"({"type":"stream_event","event":{"type":"content_block_start","content_block":{"type":"text"}}})",
       {AgentEvent::paragraph()}},
      {R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":"Hi"}}})",
       {AgentEvent::textPart("Hi")}},
      {R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":""}}})", {}},
      {R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"thinking_delta","thinking":"x"}}})",
       {}},
      {R"({"type":"stream_event","parent_tool_use_id":"toolu_1","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":"Hi"}}})",
       {}},
      {R"({"type":"stream_event","parent_tool_use_id":null,"event":{"type":"content_block_delta","delta":{"type":"text_delta","text":"Hi"}}})",
       {AgentEvent::textPart("Hi")}},
      {R"({"type":"stream_event"})", {}},
      {R"({"type":"result","is_error":false,"result":"done"})", {AgentEvent::finished()}},
      {R"({"type":"result","result":"done"})", {AgentEvent::finished()}},
      {R"({"type":"result","is_error":"yes"})", {AgentEvent::finished()}},
      {R"({"type":"result","is_error":true,"result":"Invalid API key · Please run /login"})",
       {AgentEvent::finished(AgentFailure::signedOut())}},
      {R"({"type":"result","is_error":true,"result":"Claude AI usage limit reached|1760000000"})",
       {AgentEvent::finished(AgentFailure::limit())}},
      {R"({"type":"result","is_error":true,"result":"API Error: Connection error."})",
       {AgentEvent::finished(AgentFailure::unreachable())}},
      {R"({"type":"result","is_error":true,"subtype":"error_max_turns"})",
       {AgentEvent::finished(AgentFailure::other("error_max_turns"))}},
      {R"({"type":"result","is_error":true})", {AgentEvent::finished(AgentFailure::other(""))}},
      {"not json", {}},
      {R"(["type"])", {}},
      {R"({"type":7})", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ClaudeCode::events(QByteArrayView(c.line)), c.events) << c.line;
}

TEST(CodexDriver, BuildsItsCommandLine) {
  // No session means a new thread. The instructions hold a line break, quotes, a backslash and a
  // form feed, so that the quoting for the command line is tested along with the rest.
  Codex::Turn turn{std::nullopt, 40123, "/mcp/0123456789abcdef", "Line one\n\"two\" \\ \f"};
  QStringList args = Codex::arguments(turn);
  // 5 leading arguments, 14 pairs that switch a feature off, 8 pairs of settings and the final "-"
  // make 5 + 28 + 16 + 1 = 50.
  ASSERT_EQ(args.size(), 50);
  EXPECT_EQ(args.mid(0, 5),
            (QStringList{"exec", "--json", "--skip-git-repo-check", "--ignore-user-config", "--ignore-rules"}));
  EXPECT_EQ(args.mid(5, 4), (QStringList{"--disable", "shell_tool", "--disable", "unified_exec"}));
  // The pairs that switch features off run from index 5 to 32, so this is the last of them and the
  // settings start at 33.
  EXPECT_EQ(args.mid(31, 2), (QStringList{"--disable", "memories"}));
  // The settings name the environment variable that holds the token, not the token. The "-" at the
  // end makes Codex read its prompt from standard input.
  EXPECT_EQ(args.mid(33), (QStringList{"-c", R"(sandbox_mode="read-only")", "-c", R"(approval_policy="never")", "-c",
                                       R"(mcp_servers.studio.url="http://127.0.0.1:40123/mcp/0123456789abcdef")", "-c",
                                       R"(mcp_servers.studio.bearer_token_env_var="CORVANE_TOOLS_TOKEN")", "-c",
                                       R"(mcp_servers.studio.default_tools_approval_mode="approve")", "-c",
                                       R"(model_reasoning_effort="medium")", "-c", R"(web_search="live")", "-c",
                                       R"(developer_instructions="Line one\n\"two\" \\ \u000C")", "-"}));
  turn.session = "thread-9";
  args = Codex::arguments(turn);
  // Two more than before: "resume" and the thread id, both directly behind "exec".
  ASSERT_EQ(args.size(), 52);
  EXPECT_EQ(args.mid(0, 4), (QStringList{"exec", "resume", "thread-9", "--json"}));
  // The token itself is never on the command line.
  EXPECT_FALSE(args.join(u' ').contains("Bearer"));
}

TEST(CodexDriver, WritesTomlStrings) {
  EXPECT_EQ(Codex::tomlString(""), "\"\"");
  EXPECT_EQ(Codex::tomlString(QString::fromUtf8("a\tb\rc\x7f\x01 \xE2\x80\x94 \xF0\x9F\x8E\x99")),
            QString::fromUtf8("\"a\\tb\\rc\\u007F\\u0001 \xE2\x80\x94 \xF0\x9F\x8E\x99\""));
}

TEST(CodexDriver, ReadsItsEventLines) {
  // A message arrives whole, so it gives a paragraph followed by its text, and nothing if it is
  // empty. A web search is reported as "WebSearch", the same name the Claude Code reader gives. An
  // "error" line such as the reconnecting one does not end the turn; turn.failed does, with its
  // message sorted into a kind of failure.
  const LineCase cases[] = {
      {R"({"type":"thread.started","thread_id":"t-1"})", {AgentEvent::started("t-1")}},
      {R"({"type":"thread.started"})", {}},
      {R"({"type":"item.started","item":{"type":"mcp_tool_call","tool":"list_episodes"}})",
       {AgentEvent::tool("list_episodes")}},
      {R"({"type":"item.started","item":{"type":"web_search"}})", {AgentEvent::tool("WebSearch")}},
      {R"({"type":"item.started","item":{"type":"command_execution"}})", {}},
      {R"({"type":"item.completed","item":{"type":"agent_message","text":"Done."}})",
       {AgentEvent::paragraph(), AgentEvent::textPart("Done.")}},
      {R"({"type":"item.completed","item":{"type":"agent_message","text":""}})", {}},
      {R"({"type":"item.completed","item":{"type":"reasoning","text":"hm"}})", {}},
      {R"({"type":"turn.completed","usage":{}})", {AgentEvent::finished()}},
      {R"({"type":"turn.failed","error":{"message":"You've hit your usage limit."}})",
       {AgentEvent::finished(AgentFailure::limit())}},
      {R"({"type":"turn.failed","error":{"message":"stream disconnected: network error"}})",
       {AgentEvent::finished(AgentFailure::unreachable())}},
      {R"({"type":"turn.failed"})", {AgentEvent::finished(AgentFailure::other(""))}},
      {R"({"type":"error","message":"Reconnecting..."})", {}},
      {"{", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Codex::events(QByteArrayView(c.line)), c.events) << c.line;
}

mode_t modeOf(const QString& path) {
  struct stat info {};
  // lstat describes a link itself rather than its target. The mask drops the file type and leaves
  // the permission bits; a path that cannot be read gives 0, which no expectation here accepts.
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(ToolsFileCreate, IsOwnerOnlyInAPrivateFolderAndGoesWithTheTurn) {
  QTemporaryDir runtime;
  ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
  QString path;
  {
    // The file lives as long as this object, so the inner scope plays the part of a turn.
    auto file = ToolsFile::create("{\"secret\":1}", {{"XDG_RUNTIME_DIR", runtime.path()}});
    ASSERT_TRUE(file.has_value()) << file.error().toStdString();
    // Copied out, because the path is needed after the object is gone.
    path = file->path();
    // The part of 36 characters between the fixed name and the suffix is made of hex digits and
    // dashes, as in a UUID.
    EXPECT_TRUE(QRegularExpression("/corvane-tools-[0-9a-f-]{36}\\.json$").match(path).hasMatch());
    EXPECT_EQ(QFileInfo(path).absolutePath(), runtime.path());
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(readAll(path), "{\"secret\":1}");
  }
  // Leaving the scope removed the file.
  EXPECT_FALSE(QFile::exists(path));

  // A runtime folder others may enter is not used: a private folder of the user's is.
  ::chmod(QFile::encodeName(runtime.path()).constData(), 0755);
  auto fallback = ToolsFile::create("{}", {{"XDG_RUNTIME_DIR", runtime.path()}});
  ASSERT_TRUE(fallback.has_value());
  // The runtime folder now has mode 0755, so the file must have gone elsewhere.
  EXPECT_NE(QFileInfo(fallback->path()).absolutePath(), runtime.path());
  // The folder used instead has to be closed to others as well, not just the file in it.
  EXPECT_EQ(modeOf(QFileInfo(fallback->path()).absolutePath()), 0700u);
  EXPECT_EQ(modeOf(fallback->path()), 0600u);
}

// A whole direct turn as the panel runs it: a path on the tool server, the agent's launch, its
// events, and the path closed (and the tools file removed) when the events end.
class DirectTurn : public ::testing::Test {
 protected:
  // dir has to stay the first member: log and bin are built from its path, and members are
  // initialised in the order of their declaration.
  QTemporaryDir dir;
  ToolServer server;
  // 0 means that the server is not running; SetUp turns that into a failure.
  quint16 port = 0;
  QString log = dir.filePath("agent.log");
  QString bin = dir.filePath("bin");
  // Each tool call that reached the server, as its name and its raw arguments.
  QStringList called;

  void SetUp() override {
    port = server.start().value_or(0);
    // A failed assertion in SetUp keeps the test body from running, so the tests can rely on a
    // real port.
    ASSERT_NE(port, 0);
    QDir().mkpath(bin);
    // One fake script serves as both programs, linked into bin under each name.
    for (const char* name : {"claude", "codex"})
      ASSERT_TRUE(QFile::link(fakes() + "/direct_agent.py", bin + "/" + name));
  }

  ProducerTools tools() {
    // The list of tools is empty, yet calls are still answered: the handler takes any name,
    // records it and returns "marked". It captures the fixture, so a path opened with these tools
    // must be closed before the test ends.
    return ProducerTools([]() -> QCoro::Task<QList<ProducerTool>> { co_return QList<ProducerTool>{}; },
                         [this](QString name, QByteArray arguments) -> QCoro::Task<ProducerToolResult> {
                           called << name + " " + QString::fromUtf8(arguments);
                           co_return ProducerToolResult("marked");
                         });
  }

  Environment environment() {
    Environment e = baseEnvironment();
    // Tells the fake where to write its record of each run, which seen() reads back.
    e.insert("FAKE_LOG", log);
    return e;
  }

  QList<AgentEvent> run(const QString& program, QStringList arguments, Environment environment, QString prompt) {
    // Runs one turn to its end: collect returns when the stream is over. The reader is chosen by
    // the program's name, Claude Code's for "claude" and Codex's for anything else.
    AgentProcess process(AgentProcess::Launch{bin + "/" + program, std::move(arguments), dir.path(),
                                              std::move(environment), std::move(prompt),
                                              program == "claude" ? ClaudeCode::events : Codex::events});
    return collect(process.events());
  }

  QList<Json> seen() {
    QList<Json> result;
    // The log holds one JSON object for each run on a line of its own. The newline at the end
    // leaves an empty last piece, which is skipped.
    for (const QByteArray& line : readAll(log).split('\n'))
      if (!line.isEmpty()) result << Json::parse(line.toStdString());
    return result;
  }
};

TEST_F(DirectTurn, ClaudeCodeStartsThenResumesItsSessionThroughTheToolServer) {
  QTemporaryDir runtime;
  ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
  const QString session = "4a1c2e9b-7d3f-4b6a-8c2d-1e5f9a0b3c7d";
  QStringList files, paths;
  // The first round starts the session and the second resumes it under the same id.
  for (bool resume : {false, true}) {
    // Every turn gets a path of its own, opened before the tools file is written, because the file
    // has to name it.
    QString path = server.open(tools());
    paths << path;
    // Declared inside the loop, so the file must last through the run and is gone at the end of
    // the round.
    auto file =
        ToolsFile::create(ClaudeCode::toolsFile(port, path, server.token()), {{"XDG_RUNTIME_DIR", runtime.path()}});
    ASSERT_TRUE(file.has_value());
    files << file->path();
    // "FAIL:" makes the fake end its turn with the failure text that follows, here one that reads
    // as signed out.
    QString prompt = Instructions::place("Edit") + "\n\n" + (resume ? "Again FAIL:Not logged in" : "Mark it");
    QList<AgentEvent> events =
        run("claude", ClaudeCode::arguments({session, resume, file->path(), Instructions::producer()}), environment(),
            prompt);
    server.close(path);
    std::optional<AgentFailure> failure;
    if (resume) failure = AgentFailure::signedOut();
    // Both rounds give the same events up to the last, so a failing turn still delivers its tool
    // call and its answer first.
    EXPECT_EQ(events,
              (QList<AgentEvent>{AgentEvent::started(session), AgentEvent::tool("mark"), AgentEvent::paragraph(),
                                 AgentEvent::textPart("Answer: marked"), AgentEvent::finished(failure)}));
  }
  QList<Json> runs = seen();
  ASSERT_EQ(runs.size(), 2);
  EXPECT_EQ(runs[0]["args"][0], "--session-id");
  EXPECT_EQ(runs[1]["args"][0], "--resume");
  EXPECT_EQ(runs[0]["args"][1], session.toStdString());
  EXPECT_EQ(runs[1]["args"][1], session.toStdString());
  // The same 20 arguments as in the command line test, with the system prompt last, at index 19.
  EXPECT_EQ(runs[0]["args"].size(), 20u);
  EXPECT_EQ(runs[0]["args"][19], Instructions::producer().toStdString());
  // The prompt came through standard input with its place line and the blank line after it intact.
  EXPECT_EQ(runs[0]["prompt"], "[The person is on: Edit]\n\nMark it");
  // The mode the fake found on the tools file while the turn was running.
  EXPECT_EQ(runs[0]["mode"], "0o600");
  EXPECT_EQ(runs[0]["config"], ClaudeCode::toolsFile(port, paths[0], server.token()).toStdString());
  // This agent gets the token from its tools file, so its environment must not hold one.
  EXPECT_TRUE(runs[0]["token"].is_null());
  // One call for each round, with the arguments just as the fake sent them.
  EXPECT_EQ(called, (QStringList{R"(mark {"at":"1:00"})", R"(mark {"at":"1:00"})"}));
  for (const QString& file : files) EXPECT_FALSE(QFile::exists(file));
}

TEST_F(DirectTurn, CodexGetsItsTokenOnlyInItsEnvironment) {
  // Empty for the first turn, which therefore starts a thread; the second turn resumes the one
  // stored here.
  std::optional<QString> thread;
  for (int turn = 0; turn < 2; ++turn) {
    QString path = server.open(tools());
    Environment environment = this->environment();
    // The variable is the one named on the command line, so the program can find the token without
    // seeing it among its arguments.
    environment.insert(Codex::tokenVariable, server.token());
    QList<AgentEvent> events = run("codex", Codex::arguments({thread, port, path, Instructions::producer()}),
                                   environment, turn ? "FAIL:quota exceeded" : "Mark it");
    server.close(path);
    // front() and back() below need at least one event.
    ASSERT_FALSE(events.isEmpty());
    // Keeps the thread id that the agent reports when it starts.
    if (events.front().kind == AgentEvent::Kind::started) thread = events.front().text;
    // The first turn ends without a failure, and the second with the limit that its prompt asked
    // for.
    EXPECT_EQ(events.back(), AgentEvent::finished(turn ? std::optional(AgentFailure::limit()) : std::nullopt));
    EXPECT_TRUE(events.contains(AgentEvent::tool("mark")));
  }
  QList<Json> runs = seen();
  ASSERT_EQ(runs.size(), 2);
  EXPECT_EQ(runs[0]["args"].size(), 50u);
  // Two more than the first run, for "resume" and the thread id, which stands at index 2.
  EXPECT_EQ(runs[1]["args"].size(), 52u);
  EXPECT_EQ(runs[1]["args"][2], "thread-1");
  EXPECT_EQ(runs[0]["token"], server.token().toStdString());
  // The arguments are searched as one text, so the token would be noticed inside a longer argument
  // too.
  EXPECT_FALSE(QByteArray::fromStdString(runs[0]["args"].dump()).contains(server.token().toLatin1()));
  // Both turns reached the tool server, the failing one included.
  EXPECT_EQ(called.size(), 2);
}

}  // namespace
