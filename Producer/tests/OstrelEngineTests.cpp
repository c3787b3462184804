// The engine client against a fake engine that logs every line it reads.
#include "Producer/Instructions.hpp"
#include "Producer/OstrelEngine.hpp"
#include "ProducerTestSupport.hpp"

#include <gtest/gtest.h>

using namespace Producer;
using namespace Producer::test;
using OrderedJson = nlohmann::ordered_json;

namespace {

class FakeEngine : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString log = dir.filePath("lines.log");
  QString planFile = dir.filePath("plan.json");

  void plan(const OrderedJson& plan) {
    QFile file(planFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(plan.dump()));
  }

  std::unique_ptr<OstrelEngine> engine(std::map<QString, OstrelAPIProvider> apis = {}) {
    Environment environment = baseEnvironment();
    environment.insert("FAKE_ENGINE_LOG", log);
    environment.insert("FAKE_ENGINE_PLAN", planFile);
    Environment lookup{{"OSTREL_BIN", fakes() + "/fake_engine.py"}};
    auto found = OstrelEngine::locate(dir.path(), lookup);
    EXPECT_TRUE(found.has_value());
    auto client =
        std::make_unique<OstrelEngine>(found.value_or(QString()), "/data/ostrel", environment, std::move(apis));
    client->setTiming({std::chrono::milliseconds(3000), std::chrono::milliseconds(500)});
    return client;
  }

  // The lines the engine read, without their line feeds.
  QList<QByteArray> lines() {
    QList<QByteArray> result = readAll(log).split('\n');
    if (!result.isEmpty() && result.back().isEmpty()) result.pop_back();
    return result;
  }

  QList<QByteArray> linesFor(const char* method) {
    QList<QByteArray> result;
    QByteArray needle = QByteArray("\"method\":\"") + method + "\"";
    for (const QByteArray& line : lines())
      if (line.contains(needle)) result << line;
    return result;
  }

  // Answers the engine gave lines for, that is lines with a "result" and no "method".
  QList<QByteArray> answers() {
    QList<QByteArray> result;
    for (const QByteArray& line : lines())
      if (!line.contains("\"method\"")) result << line;
    return result;
  }

  static OstrelTurn turn(QString prompt, std::optional<QString> session = std::nullopt) {
    OstrelTurn t;
    t.prompt = std::move(prompt);
    t.session = std::move(session);
    t.model = "claude-code";
    t.folder = "/work/show";
    t.instructions = "Be brief.";
    t.tools = markTools();
    return t;
  }

  // One studio tool, "mark", whose answer repeats its arguments.
  static ProducerTools markTools(QString tag = "studio") {
    return ProducerTools(
        []() -> QCoro::Task<QList<ProducerTool>> {
          co_return QList<ProducerTool>{
              ProducerTool("mark", "Marks a moment.", nlohmann::json{{"at", {{"type", "string"}}}}, {"at"})};
        },
        [tag](QString name, QByteArray arguments) -> QCoro::Task<ProducerToolResult> {
          co_return ProducerToolResult(tag + " " + name + " " + QString::fromUtf8(arguments), name == "fail");
        });
  }
};

OrderedJson event(const OrderedJson& body) {
  return OrderedJson{{"jsonrpc", "2.0"}, {"method", "event"}, {"params", {{"session", "{session}"}, {"event", body}}}};
}

TEST_F(FakeEngine, FirstTurnWritesStartOpenAndSendAsCompactLines) {
  plan({{"open", {{{"result", {{"session", "s-1"}}}}}},
        {"send", {{{"result", {{"text", "Done."}, {"failed", false}}}}}}});
  auto client = engine({{"router", OstrelAPIProvider{"https://chat.example/v1", std::nullopt, 32000}}});
  OstrelTurn t = turn("[The person is on: Edit]\n\nTighten the intro");
  t.fallback = {"codex"};
  t.instructions = Instructions::ostrelProducer();
  t.webSearch = true;

  QList<AgentEvent> events = collect(client->run(t));
  EXPECT_EQ(events, (QList<AgentEvent>{AgentEvent::started("s-1"), AgentEvent::finished()}));

  std::string instructions = OrderedJson(Instructions::ostrelProducer().toStdString()).dump();
  QList<QByteArray> expected{
      R"({"jsonrpc":"2.0","id":1,"method":"start","params":{"dataDir":"/data/ostrel","providers":{"router":{"url":"https://chat.example/v1","context":32000}}}})",
      QByteArray(
          R"({"jsonrpc":"2.0","id":2,"method":"open","params":{"folder":"/work/show","model":"claude-code","fallback":["codex"],"instructions":)") +
          QByteArray::fromStdString(instructions) +
          R"(,"confirm":true,"network":false,"tools":[{"name":"mark","description":"Marks a moment.","schema":{"properties":{"at":{"type":"string"}},"required":["at"],"type":"object"}},)"
          R"({"name":"web_search","description":"Searches the web for facts and sources. Never put transcripts or private notes in the query.","schema":{"properties":{"query":{"description":"Search query.","type":"string"}},"required":["query"],"type":"object"}},)"
          R"({"name":"web_fetch","description":"Reads the plain text of a public https web page for research and citations.","schema":{"properties":{"url":{"description":"An https:// web address.","type":"string"}},"required":["url"],"type":"object"}}]}})",
      R"({"jsonrpc":"2.0","id":3,"method":"send","params":{"session":"s-1","text":"[The person is on: Edit]\n\nTighten the intro"}})",
  };
  EXPECT_EQ(lines(), expected);
  // The instructions travel unchanged: the em dash as UTF-8, apostrophes as they are.
  EXPECT_TRUE(lines().value(1).contains("tools \xE2\x80\x94 only Corvane's studio tools"));
}

TEST_F(FakeEngine, EventsBecomeAgentEventsForTheirSessionOnly) {
  plan({{"open", {{{"result", {{"session", "s-1"}}}}}},
        {"send",
         {{{"emit",
            {event({{"type", "started"}}), event({{"type", "text"}, {"text", "Hello"}}),
             event({{"type", "text"}, {"text", "\n\n"}}), event({{"type", "text"}, {"text", "\n\nNext"}}),
             event({{"type", "text"}, {"text", "\n\n\nThird"}}), event({{"type", "text"}, {"text", "\nOne"}}),
             event({{"type", "text"}, {"text", ""}}), event({{"type", "thinking"}, {"text", "hmm"}}),
             event({{"type", "tool"}, {"name", "web_search"}}), event({{"type", "tool"}, {"name", "web_fetch"}}),
             event({{"type", "tool"}, {"name", "mark"}}), event({{"type", "tool"}}),
             event({{"type", "tool_done"}, {"name", "mark"}}), event({{"type", "switched"}}),
             OrderedJson{{"jsonrpc", "2.0"},
                  {"method", "event"},
                  {"params", {{"session", "other"}, {"event", {{"type", "text"}, {"text", "not ours"}}}}}},
             "not json at all", "", "[1,2]",
             OrderedJson{{"jsonrpc", "2.0"}, {"method", "unknown"}, {"id", "engine-9"}, {"params", OrderedJson::object()}}}},
           {"chunks",
            {R"({"jsonrpc":"2.0","method":"event","params":{"session":"{session}","event":{"type":"te)",
             R"(xt","text":"split"}}})"
             "\n"
             R"({"jsonrpc":"2.0","method":"event","params":{"session":"{session}","event":{"type":"text","text":"a"}}})"
             "\n"
             R"({"jsonrpc":"2.0","method":"event","params":{"session":"{session}","event":{"type":"text","text":"b"}}})"
             "\n"}},
           {"result", {{"text", "ok"}}}}}}});
  auto client = engine();
  QList<AgentEvent> events = collect(client->run(turn("go")));
  QList<AgentEvent> expected{
      AgentEvent::started("s-1"),      AgentEvent::textPart("Hello"), AgentEvent::paragraph(),
      AgentEvent::paragraph(),         AgentEvent::textPart("Next"),  AgentEvent::paragraph(),
      AgentEvent::textPart("\nThird"), AgentEvent::textPart("\nOne"), AgentEvent::tool("WebSearch"),
      AgentEvent::tool("WebFetch"),    AgentEvent::tool("mark"),      AgentEvent::paragraph(),
      AgentEvent::textPart("split"),   AgentEvent::textPart("a"),     AgentEvent::textPart("b"),
      AgentEvent::finished()};
  EXPECT_EQ(events, expected);
  // Unknown engine methods get no answer.
  EXPECT_TRUE(answers().isEmpty());
}

TEST_F(FakeEngine, ApprovalsAreDeniedAndToolCallsAnsweredByTheTurnsTools) {
  auto ask = [](OrderedJson id, const char* method, OrderedJson params) {
    OrderedJson message{{"jsonrpc", "2.0"}};
    if (!id.is_null()) message["id"] = id;
    message["method"] = method;
    params["session"] = "{session}";
    message["params"] = params;
    return message;
  };
  plan({{"open", {{{"result", {{"session", "s-1"}}}}}},
        {"send",
         {{{"emit",
            {ask(nullptr, "approve", {{"ask", {{"tool", "shell"}}}}),
             ask("engine-1", "approve", {{"ask", {{"tool", "shell"}}}}),
             ask("engine-2", "tool", {{"name", "mark"}, {"input", {{"at", "1:00"}}}}),
             ask(1.5, "tool", {{"name", "fail"}}),
             ask("engine-4", "tool", {{"name", "web_search"}, {"input", {{"query", "q"}}}}),
             OrderedJson{{"jsonrpc", "2.0"},
                  {"id", "engine-5"},
                  {"method", "tool"},
                  {"params", {{"session", "gone"}, {"name", "mark"}}}}}},
           {"await", {"engine-1", "engine-2", 0, "engine-4", "engine-5"}},
           {"result", {{"text", "ok"}}}}}}});
  auto client = engine();
  client->setWebTools(markTools("web"));
  EXPECT_EQ(collect(client->run(turn("go"))).back(), AgentEvent::finished());

  QList<QByteArray> replies = answers();
  std::sort(replies.begin(), replies.end());
  QList<QByteArray> expected{
      R"({"jsonrpc":"2.0","id":"engine-1","result":{"allow":false}})",
      R"({"jsonrpc":"2.0","id":"engine-2","result":{"text":"studio mark {\"at\":\"1:00\"}","failed":false}})",
      R"({"jsonrpc":"2.0","id":"engine-4","result":{"text":"studio web_search {\"query\":\"q\"}","failed":false}})",
      R"({"jsonrpc":"2.0","id":"engine-5","result":{"text":"Session closed.","failed":true}})",
      R"({"jsonrpc":"2.0","id":0,"result":{"text":"studio fail {}","failed":true}})",
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(replies, expected);
}

TEST_F(FakeEngine, WebToolsAnswerTheirNamesOnTurnsThatOfferThem) {
  plan({{"open", {{{"result", {{"session", "s-1"}}}}}},
        {"send",
         {{{"emit",
            {OrderedJson{{"jsonrpc", "2.0"},
                  {"id", "engine-1"},
                  {"method", "tool"},
                  {"params",
                   {{"session", "{session}"}, {"name", "web_fetch"}, {"input", {{"url", "https://a.example"}}}}}}}},
           {"await", {"engine-1"}},
           {"result", {{"text", "ok"}}}}}}});
  auto client = engine();
  client->setWebTools(ProducerTools(
      []() -> QCoro::Task<QList<ProducerTool>> {
        co_return QList<ProducerTool>{ProducerTool("web_fetch", "Reads.", QByteArray("[]"))};
      },
      [](QString name, QByteArray) -> QCoro::Task<ProducerToolResult> {
        co_return ProducerToolResult("web " + name);
      }));
  OstrelTurn t = turn("go");
  t.webSearch = true;
  collect(client->run(t));
  // A schema that is not an object is sent as the empty object schema.
  EXPECT_TRUE(linesFor("open").value(0).contains(
      R"({"name":"web_fetch","description":"Reads.","schema":{"type":"object","properties":{}}})"));
  EXPECT_EQ(answers(),
            QList<QByteArray>{R"({"jsonrpc":"2.0","id":"engine-1","result":{"text":"web web_fetch","failed":false}})"});
}

TEST_F(FakeEngine, ResumeThatFailsGoesOnWithOpen) {
  plan({{"resume", {{{"error", {{"code", -32000}, {"message", "That session's record cannot be read."}}}}}},
        {"open", {{{"result", {{"session", "s-new"}}}}}},
        {"send", {{{"result", {{"text", "ok"}}}}}}});
  auto client = engine();
  EXPECT_EQ(collect(client->run(turn("again", "s-old"))),
            (QList<AgentEvent>{AgentEvent::started("s-new"), AgentEvent::finished()}));
  QList<QByteArray> all = lines();
  ASSERT_EQ(all.size(), 4);
  EXPECT_TRUE(all[1].startsWith(R"({"jsonrpc":"2.0","id":2,"method":"resume","params":{"session":"s-old","tools":[)"));
  EXPECT_TRUE(all[2].contains(R"("method":"open")"));
  EXPECT_TRUE(all[3].contains(R"("params":{"session":"s-new","text":"again"})"));
}

TEST_F(FakeEngine, ResumedSessionSkipsOpen) {
  plan({{"resume", {{{"result", {{"session", "s-old"}}}}}}, {"send", {{{"result", {{"text", "ok"}}}}}}});
  auto client = engine();
  EXPECT_EQ(collect(client->run(turn("again", "s-old"))).front(), AgentEvent::started("s-old"));
  EXPECT_TRUE(linesFor("open").isEmpty());
}

struct EndCase {
  const char* what;
  OrderedJson action;  // the answer to "open" or "send"
  bool onOpen;
  std::optional<AgentFailure> failure;
};

TEST_F(FakeEngine, TheAnswerToSendDecidesHowTheTurnEnds) {
  const EndCase cases[] = {
      {"stopped wins", {{"result", {{"stopped", true}, {"failed", true}, {"text", "quota"}}}}, false, std::nullopt},
      {"limit before failed",
       {{"result", {{"limit", {{"message", "x"}}}, {"failed", true}, {"text", "boom"}}}},
       false,
       AgentFailure::limit()},
      {"failed text read",
       {{"result", {{"failed", true}, {"text", "Please run /login"}}}},
       false,
       AgentFailure::signedOut()},
      {"failed without text", {{"result", {{"failed", true}}}}, false, AgentFailure::other("error")},
      {"plain answer", {{"result", {{"text", "ok"}}}}, false, std::nullopt},
      {"error without message", {{"error", {{"code", -32000}}}}, false, AgentFailure::other("ostrel error")},
      {"error that is not an object", {{"error", "bad"}, {"result", {{"limit", 1}}}}, false, AgentFailure::limit()},
      {"error answer read",
       {{"error", {{"code", -32000}, {"message", "Network is unreachable"}}}},
       false,
       AgentFailure::unreachable()},
      {"open without a session",
       {{"result", {{"session", 7}}}},
       true,
       AgentFailure::other("ostrel returned no session id")},
  };
  for (const auto& c : cases) {
    if (c.onOpen)
      plan({{"open", {c.action}}});
    else
      plan({{"open", {{{"result", {{"session", "s-1"}}}}}}, {"send", {c.action}}});
    auto client = engine();
    EXPECT_EQ(collect(client->run(turn("go"))).back(), AgentEvent::finished(c.failure)) << c.what;
    await(client->close());
  }
}

TEST_F(FakeEngine, AnEngineThatExitsDuringSendEndsTheTurnAndTheNextTurnStartsItAgain) {
  plan({{"open", {{{"result", {{"session", "s-1"}}}}}},
        {"send", {{{"emit", {event({{"type", "text"}, {"text", "partly"}})}}, {"exit", 3}}}}});
  auto client = engine();
  EXPECT_EQ(collect(client->run(turn("one"))),
            (QList<AgentEvent>{AgentEvent::started("s-1"), AgentEvent::textPart("partly"),
                               AgentEvent::finished(AgentFailure::other("ostrel stopped"))}));
  // The fake's plan is read afresh by the new process: its first send exits again.
  EXPECT_EQ(collect(client->run(turn("two"))).back(), AgentEvent::finished(AgentFailure::other("ostrel stopped")));
  EXPECT_EQ(linesFor("start").size(), 2);
  EXPECT_TRUE(linesFor("start").value(1).startsWith(R"({"jsonrpc":"2.0","id":4,"method":"start")"));
}

TEST_F(FakeEngine, RequestsDuringStartUpShareOneEngine) {
  plan({{"providers",
         {{{"result", OrderedJson::array({{{"name", "claude-code"}, {"ready", true}, {"subscription", true}, {"detail", "x"}},
                                   {{"name", "router"}, {"ready", false}, {"subscription", false}}})}}}}});
  auto client = engine();
  auto first = client->providers();
  auto second = client->providers();
  auto a = await(std::move(first));
  auto b = await(std::move(second));
  ASSERT_TRUE(a && b);
  QList<OstrelProvider> expected{{"claude-code", true, true}, {"router", false, false}};
  EXPECT_EQ(*a, expected);
  EXPECT_EQ(*b, expected);
  EXPECT_EQ(linesFor("start").size(), 1);
}

TEST_F(FakeEngine, ProvidersThatDoNotReadAsAListGiveNone) {
  for (OrderedJson result : {OrderedJson{{"name", "x"}}, OrderedJson::array({{{"name", "x"}, {"ready", true}}})}) {
    plan({{"providers", {{{"result", result}}}}});
    auto client = engine();
    auto list = await(client->providers());
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->isEmpty());
    await(client->close());
  }
}

TEST_F(FakeEngine, AFinishedTurnLeavesTheNewerTurnOnItsSessionInPlace) {
  plan({{"open", {{{"result", {{"session", "s-1"}}}}}},
        {"resume", {{{"result", {{"session", "s-1"}}}}}},
        {"send",
         {{{"defer", true}, {"later", {{"text", "first"}}}},
          {{"release", true},
           {"emit", {event({{"type", "text"}, {"text", "for the second"}})}},
           {"result", {{"text", "second"}}}}}}});
  auto client = engine();
  AgentStream first = client->run(turn("one"));
  ASSERT_TRUE(eventually([&] { return linesFor("send").size() == 1; }));
  QList<AgentEvent> second = collect(client->run(turn("two", "s-1")));
  EXPECT_EQ(second, (QList<AgentEvent>{AgentEvent::started("s-1"), AgentEvent::textPart("for the second"),
                                       AgentEvent::finished()}));
  EXPECT_EQ(collect(std::move(first)), (QList<AgentEvent>{AgentEvent::started("s-1"), AgentEvent::finished()}));
}

TEST_F(FakeEngine, CloseWritesItsNotificationAndFailsWaitingCalls) {
  plan({{"open", {{{"result", {{"session", "s-1"}}}}}}, {"send", {{{"silent", true}}}}});
  auto client = engine();
  AgentStream running = client->run(turn("long"));
  ASSERT_TRUE(eventually([&] { return linesFor("send").size() == 1; }));
  await(client->close());
  EXPECT_EQ(collect(std::move(running)).back(), AgentEvent::finished(AgentFailure::other("ostrel stopped")));
  QByteArray log = readAll(this->log);
  EXPECT_TRUE(log.endsWith("}\n{\"jsonrpc\":\"2.0\",\"method\":\"close\"}\n"));
  EXPECT_EQ(QByteArray("{\"jsonrpc\":\"2.0\",\"method\":\"close\"}\n").size(), 35);
}

TEST_F(FakeEngine, CloseTerminatesAnEngineThatDoesNotEnd) {
  plan({{"close", {{"linger", 60}}}});
  auto client = engine();
  client->setTiming({std::chrono::milliseconds(200), std::chrono::milliseconds(200)});
  ASSERT_TRUE(await(client->providers()).has_value());
  QElapsedTimer clock;
  clock.start();
  await(client->close());
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_EQ(linesFor("close").size(), 1);
  // A request after close starts a new engine.
  ASSERT_TRUE(await(client->providers()).has_value());
  EXPECT_EQ(linesFor("start").size(), 2);
}

TEST_F(FakeEngine, StopWritesNothingBeforeTheEngineStarted) {
  auto client = engine();
  await(client->stop("s-1"));
  await(client->close());
  EXPECT_FALSE(QFile::exists(log));
}

TEST_F(FakeEngine, AMissingProgramEndsTheTurnAsMissing) {
  OstrelEngine client(dir.filePath("no-such-engine"), "/data", baseEnvironment(), {});
  EXPECT_EQ(collect(client.run(turn("go"))), QList<AgentEvent>{AgentEvent::finished(AgentFailure::missing())});
  auto providers = await(client.providers());
  ASSERT_FALSE(providers.has_value());
  EXPECT_EQ(providers.error(), OstrelEngineError::missingBinary());
}

TEST(OstrelEngineLocate, TakesTheFirstExecutableCandidate) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("Corvane/Contents/Helpers");
  QString bundle = dir.filePath("Corvane");
  QString own = script(dir.filePath("own-engine"), "#!/bin/sh\n");
  QString plain = script(dir.filePath("plain-file"), "#!/bin/sh\n", false);
  QString helper = dir.filePath("Corvane/Contents/Helpers/ostrel");
  QString beside = dir.filePath("ostrel");

  EXPECT_EQ(OstrelEngine::locate(bundle, {}), std::nullopt);
  script(beside, "#!/bin/sh\n");
  EXPECT_EQ(OstrelEngine::locate(bundle, {{"OSTREL_BIN", ""}}), beside);
  script(helper, "#!/bin/sh\n");
  EXPECT_EQ(OstrelEngine::locate(bundle, {{"OSTREL_BIN", plain}}), helper);
  EXPECT_EQ(OstrelEngine::locate(bundle, {{"OSTREL_BIN", dir.path()}}), helper);
  EXPECT_EQ(OstrelEngine::locate(bundle, {{"OSTREL_BIN", own}}), own);
}

}  // namespace
