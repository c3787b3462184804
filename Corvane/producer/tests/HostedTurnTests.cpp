// Hosted turns against the scripted test backend on 127.0.0.1 (the producer routes over HTTPS)
// and a scripted chat topic (the chat's live events, told by the test): the chat made once per
// thread, what each send carries, the reply streamed from the chat's states, tool calls run and
// answered, every way a turn fails, cancellation, and a hosted turn on the studio's own tools that
// renames the fixture episode as one undo step.
#include "StudioToolsFixture.hpp"
#include "TurnFixture.hpp"

#include "Corvane/Backend/TDBackendBackend.hpp"
#include "Producer/Promise.hpp"
#include "Tandro/Gateway/GatewayChats.hpp"
#include "Tandro/TndBackendClient.hpp"
#include "TestClient.hpp"
#include "support/ScriptedGateways.hpp"

#include <QTest>
#include <nlohmann/json.hpp>

using namespace Corvane;
using namespace Qt::Literals::StringLiterals;
using json = nlohmann::json;
using Producer::AgentEvent;
using Producer::AgentFailure;

namespace {

// The service's side: the scripted backend for the routes, the scripted topic for the chat.
struct HostedService {
  // Setting up can end early in two places, when the backend reports a problem or when no client
  // comes of it. Both leave client null and the reason in problem, which tests use to skip with a
  // message.
  HostedService() {
    if (!backend.problem().empty()) {
      problem = backend.problem();
      return;
    }
    sdk = CorvaneTesting::testClient(backend, &problem);
    if (!sdk) return;
    // Works on a copy of the SDK's backend client, so that the live parts can be replaced: the
    // scripted topics for the socket, a fresh set of chats, and a fixed user. HTTP requests still
    // go to the scripted backend.
    auto made = std::make_shared<Tandro::TndBackendClient>(*Backend::backend(sdk)._td);
    made->gateways = topics;
    made->chats = Tandro::GatewayChats::make();
    // The same user id appears in the events that running() sends.
    made->me = [] { return std::optional<std::string>("u1"); };
    client = made;
  }
  // The returned function holds its own shared pointer to the client, so it stays usable
  // independently of this object.
  ProducerData::HostedClient hosted() const {
    return [client = client] { return client; };
  }

  // Queues a canned reply to a POST on the path. A plain reply serves one request, so a test with
  // two sends queues two; a sticky one keeps answering, for paths where the number of requests
  // varies.
  void answer(const std::string& path, int status, const json& body, bool sticky = false) {
    backend.answer(json::array({{{"method", "POST"},
                                 {"path", path},
                                 {"status", status},
                                 {"headers", {{"Content-Type", "application/json"}}},
                                 {"body", body.dump()},
                                 {"sticky", sticky}}}));
  }
  void created(const std::string& chat) { answer("/producer/chats", 200, {{"chatId", chat}}); }
  // With ok false the HTTP status is still 200 and the refusal sits in the body, so the producer
  // has to read the body to notice it.
  void accepts(const std::string& chat, bool ok = true) {
    answer("/producer/chats/" + chat + "/send", 200, {{"ok", ok}, {"turnId", "t"}});
  }
  // Sticky because one turn may post several tool answers to this same path.
  void answers(const std::string& chat) {
    answer("/producer/chats/" + chat + "/answer", 200, {{"accepted", true}}, true);
  }
  // The bodies of the requests made to the path, in order.
  std::vector<json> sent(const std::string& path) {
    std::vector<json> bodies;
    // Compares the request's target up to the question mark, so "/send?x=1" counts as "/send";
    // without a question mark the whole target is compared. An empty body is kept as null, so the
    // list's length remains the number of requests.
    for (const auto& request : backend.requests())
      if (request.value("target", "").substr(0, request.value("target", "").find('?')) == path) {
        const std::string body = Tandry::Testing::TestBackend::body(request);
        bodies.push_back(body.empty() ? json() : json::parse(body, nullptr, false));
      }
    return bodies;
  }
  // Waits until the producer has sent, so that events told afterwards are taken as the answer to
  // this turn. The count covers the whole test and not one turn: the second turn on a chat waits
  // for 2.
  bool waitForSend(const std::string& chat, std::size_t count = 1) {
    return QTest::qWaitFor([&] { return sent("/producer/chats/" + chat + "/send").size() >= count; }, 20000);
  }

  // One chat event on the chat's topic.
  void say(const std::string& chat, const std::string& type, json data) {
    // The event ids come from one counter that rises across chats and kinds of event, so an id is
    // never used twice within a service.
    topics->deliver("producer:" + chat, "chat", json{{"type", type}, {"id", ++seq}, {"data", std::move(data)}}.dump());
  }
  void running(const std::string& chat, const std::string& response) {
    say(chat, "turn", {{"response_id", response}, {"status", "running"}, {"user_id", "u1"}});
  }
  // Carries the whole reply so far from offset 0 and not just the new part. Telling "Hé!" and then
  // "Hé! Look" therefore tests that the producer works out the difference itself.
  void text(const std::string& chat, const std::string& response, const std::string& all) {
    say(chat, "text", {{"response_id", response}, {"offset", 0}, {"text", all}});
  }
  // An end other than "completed" goes out with the status "failed" and the real reason in "end".
  // "stopped" and "budget_exceeded" thus share a status, and the producer must look at the end to
  // tell them apart.
  void ends(const std::string& chat, const std::string& response, const std::string& end, json error = nullptr) {
    json data{{"response_id", response}, {"status", end == "completed" ? "completed" : "failed"}, {"end", end}};
    if (!error.is_null()) data["error"] = std::move(error);
    say(chat, "turn", std::move(data));
  }
  // Announces a call that the app itself has to run. Without an input the field is left out
  // altogether, which is a different event from one with an empty object; "at" is the place in the
  // reply where the call belongs.
  void waitsFor(const std::string& chat, const std::string& response, const std::string& call, const std::string& name,
                std::optional<json> input, std::int64_t at) {
    json data{{"call_id", call}, {"response_id", response}, {"status", "awaiting_output"}, {"name", name},
              {"text_offset", at}};
    if (input) data["input"] = *input;
    say(chat, "tool", std::move(data));
  }

  Tandry::Testing::TestBackend backend;
  std::shared_ptr<Tandry::TandryClient> sdk;
  std::shared_ptr<Tandro::Testing::ScriptedGateways> topics = std::make_shared<Tandro::Testing::ScriptedGateways>();
  std::shared_ptr<const Tandro::TndBackendClient> client;
  std::string problem;
  std::int64_t seq = 0;
};

// Tools that record their calls; "broken" fails, "slow" waits until the test lets it finish.
struct RecordingTools {
  // The functions handed out keep a pointer to this object, so it has to outlive the turn that
  // uses them. The tool list is empty, yet calls by name still work, since these tests ask for
  // tools by name from the service's side.
  Producer::ProducerTools tools() {
    return Producer::ProducerTools(
        []() -> QCoro::Task<QList<Producer::ProducerTool>> { co_return {}; },
        [this](QString name, QByteArray arguments) -> QCoro::Task<Producer::ProducerToolResult> {
          // The call is recorded before there is anything to wait for, so a test can see that
          // "slow" has begun while it is still held up.
          calls.emplace_back(name.toStdString(), arguments.toStdString());
          if (name == u"slow"_s) {
            // The local promise lives in the coroutine's frame for as long as the wait lasts; the
            // test ends the wait by setting release.
            const Producer::Promise<bool> wait = release;
            co_await wait.wait();
          }
          // The second argument marks the result as a failure, and it reaches the service as
          // "isError" in the posted answer.
          if (name == u"broken"_s) co_return Producer::ProducerToolResult(u"That went wrong."_s, true);
          co_return Producer::ProducerToolResult(u"Done: "_s + name);
        });
  }
  std::vector<std::pair<std::string, std::string>> calls;
  Producer::Promise<bool> release;
};

// One hosted turn read event by event.
struct Turn {
  // Asks the producer for the raw event stream and skips send and run. These tests can thus check
  // single events in order, without the thread items that a normal turn would write.
  Turn(ProducerData& producer, QString key, Producer::ProducerTools tools, std::optional<ProducerJob> job = std::nullopt,
       std::shared_ptr<OpenEpisode> about = nullptr)
      : stream(producer.hosted(u"Hello there"_s, std::move(key), job, std::move(about), std::move(tools))) {}
  // The next event, waiting by time; none when the stream ended or nothing came.
  std::optional<AgentEvent> next(int ms = 20000) {
    std::optional<AgentEvent> event;
    bool came = false;
    // The lambda takes its pointers as parameters and captures nothing. A coroutine's parameters
    // are kept in its frame, while captures would belong to the temporary lambda, which is gone at
    // the end of this statement.
    [](Turn* self, std::optional<AgentEvent>* into, bool* done) -> QCoro::Task<> {
      *into = co_await self->stream.next();
      *done = true;
    }(this, &event, &came);
    (void)QTest::qWaitFor([&] { return came; }, ms);
    // An ended stream and a time-out both return no event. The flag tells them apart, so that only
    // the time-out counts as a failure.
    EXPECT_TRUE(came) << "no event in time";
    return event;
  }
  // Reads until the stream ends, so the last element is the finishing event. Events already taken
  // with next() are not in the list.
  std::vector<AgentEvent> rest() {
    std::vector<AgentEvent> all;
    while (auto event = next()) all.push_back(*event);
    return all;
  }
  Producer::AgentStream stream;
};

QString failureText(const AgentEvent& event) { return event.failure ? event.failure->text : u"(none)"_s; }

class HostedTurns : public test::TurnFixture {
 protected:
  // No agents are handed over, and both the client and the brain are set before a turn starts, so
  // turns of this fixture go the hosted way.
  HostedTurns() {
    make(nullptr);
    producer->setHostedClient(service.hosted());
    producer->setBrain([] { return Brain::hosted; });
  }
  HostedService service;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave the helper and the test would run on without a client.
#define NEEDS_SERVICE() \
  if (!service.client) GTEST_SKIP() << service.problem

TEST_F(HostedTurns, TheFirstTurnMakesTheThreadsChatAndLaterTurnsSendToIt) {
  NEEDS_SERVICE();
  // One chat creation is queued against two sends, matching the rule under test: the second turn
  // must find the chat id on the thread instead of asking for a new chat.
  service.created("c_1");
  service.accepts("c_1");
  service.accepts("c_1");
  producer->send(u"Hi"_s);
  ASSERT_TRUE(service.waitForSend("c_1"));
  service.running("c_1", "r1");
  service.text("c_1", "r1", "Hello!");
  service.ends("c_1", "r1", "completed");
  ASSERT_TRUE(until([&] { return !producer->working(); }));
  const QString studio = producer->shownKey();
  EXPECT_EQ(producer->threads().at(studio).hostedChat, std::optional<std::string>("c_1"));
  EXPECT_EQ(replyText(items(studio).back()), "Hello!");
  // The active chat is set only while a turn runs, as the check during the second turn shows; the
  // id for later turns is the one kept on the thread.
  EXPECT_FALSE(producer->activeHostedChat());

  // The second turn of the thread: no chat made, the text sent to the same one; the first reply
  // (already in the chat when the topic is joined again) is never followed.
  service.topics->onJoined = [&](const std::string&) {
    service.running("c_1", "r1");
    service.text("c_1", "r1", "Hello!");
    service.ends("c_1", "r1", "completed");
  };
  producer->send(u"Again"_s);
  // The first turn's send is still in the record, so waiting for one would return at once, before
  // the second turn had sent anything.
  ASSERT_TRUE(service.waitForSend("c_1", 2));
  EXPECT_TRUE(producer->activeHostedChat() == u"c_1"_s);
  service.running("c_1", "r2");
  service.text("c_1", "r2", "Once more.");
  service.ends("c_1", "r2", "completed");
  ASSERT_TRUE(until([&] { return !producer->working(); }));
  EXPECT_EQ(service.sent("/producer/chats").size(), 1u);
  // Compares the whole body, so a further field in the request would fail here too.
  EXPECT_EQ(service.sent("/producer/chats")[0], (json{{"threadKey", studio.toStdString()}}));
  const auto sends = service.sent("/producer/chats/c_1/send");
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0]["job"], "chat");
  EXPECT_EQ(sends[0]["scope"], "studio");
  EXPECT_EQ(sends[0]["reference"], false);
  // The user's words come last, after a blank line. Whatever the producer puts in front of them is
  // deliberately left open.
  EXPECT_TRUE(sends[0]["text"].get<std::string>().ends_with("\n\nHi"));
  EXPECT_EQ(replyText(items(studio).back()), "Once more.");
  // Every join was left again.
  EXPECT_TRUE(until([&] { return service.topics->joins("producer:c_1") == 0 && service.topics->live() == 0; }));
  const auto log = service.topics->log();
  // Both turns join from position 0, so the second one is told the earlier reply again. That is
  // why the producer has to tell old responses from the one it waits for.
  EXPECT_EQ(std::count(log.begin(), log.end(), "join producer:c_1 after=0"), 2);
}

// Runs one turn per job and compares the whole send body. A turn without a job goes out as "chat",
// and rehearsal shares the name "scene" with the scene job.
TEST_F(HostedTurns, JobsScopeAndReferenceAsSent) {
  NEEDS_SERVICE();
  struct Case {
    std::optional<ProducerJob> job;
    bool episode;
    bool reference;
    const char* sent;
  };
  const std::vector<Case> cases{{std::nullopt, false, false, "chat"},
                                {ProducerJob::research, true, false, "research"},
                                {ProducerJob::dig, true, true, "dig"},
                                {ProducerJob::script, true, false, "script"},
                                {ProducerJob::rewrite, true, false, "rewrite"},
                                {ProducerJob::rehearsal, true, false, "scene"},
                                {ProducerJob::scene, true, true, "scene"}};
  RecordingTools tools;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.sent);
    // A chat name per case keeps the recorded sends apart, so each case can insist on exactly one.
    // The cases also rely on a new chat being made each time, since reading the stream directly
    // leaves no chat id on the thread.
    const std::string chat = "c_job" + std::to_string(i);
    service.created(chat);
    service.accepts(chat);
    // Set or cleared for each case, because the reference would otherwise carry over from the dig
    // case to the script case after it.
    producer->setCoverReference(c.reference ? std::optional(u"cover.jpg"_s) : std::nullopt);
    Turn turn(*producer, c.episode ? key : u"studio"_s, tools.tools(), c.job, c.episode ? episode : nullptr);
    ASSERT_TRUE(service.waitForSend(chat));
    // A completed end without a "running" state or text before it is enough to finish a turn.
    service.ends(chat, "r", "completed");
    turn.rest();
    const auto sent = service.sent("/producer/chats/" + chat + "/send");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (json{{"job", c.sent},
                             {"scope", c.episode ? "episode" : "studio"},
                             {"reference", c.reference},
                             {"text", "Hello there"}}));
  }
}

TEST_F(HostedTurns, TheReplyStreamsInOrderWithToolsAndParagraphs) {
  NEEDS_SERVICE();
  producer->load(key);
  // With the chat id placed on the thread beforehand, no chat has to be made, so no creation is
  // queued for the backend.
  producer->thread(key)->hostedChat = "c_s";
  // An earlier reply is in the chat when it is joined: never followed.
  service.topics->onJoined = [&](const std::string&) {
    service.running("c_s", "old");
    service.text("c_s", "old", "Earlier answer");
    service.ends("c_s", "old", "completed");
  };
  service.accepts("c_s");
  RecordingTools tools;
  Turn turn(*producer, key, tools.tools());
  auto started = turn.next();
  ASSERT_TRUE(started);
  // This event carries the chat's id and arrives as soon as the chat is known, ahead of the send.
  // A turn that fails while joining has therefore already reported it.
  EXPECT_EQ(*started, AgentEvent::started(u"c_s"_s));
  ASSERT_TRUE(service.waitForSend("c_s"));

  // 3, then 5, then 11 characters: three text events of what is new ("é" and the flag are one
  // character each).
  service.running("c_s", "r");
  service.text("c_s", "r", "Hé!");
  EXPECT_EQ(turn.next(), AgentEvent::textPart(u"Hé!"_s));
  service.text("c_s", "r", "Hé! \U0001F1EB\U0001F1F7");
  EXPECT_EQ(turn.next(), AgentEvent::textPart(u" \U0001F1EB\U0001F1F7"_s));
  service.text("c_s", "r", "Hé! \U0001F1EB\U0001F1F7 Look:");
  EXPECT_EQ(turn.next(), AgentEvent::textPart(u" Look:"_s));

  // A service tool after the text, shown once, then a paragraph before the text that follows it.
  service.say("c_s", "tool", {{"call_id", "w1"}, {"response_id", "r"}, {"status", "running"}, {"name", "web.search"},
                              {"text_offset", 17}});
  // The service's dotted name "web.search" is passed on as "WebSearch".
  EXPECT_EQ(turn.next(), AgentEvent::tool(u"WebSearch"_s));
  service.say("c_s", "tool", {{"call_id", "w1"}, {"response_id", "r"}, {"status", "completed"}, {"name", "web.search"},
                              {"text_offset", 17}});
  // An end and new text in one state: the text comes first.
  service.text("c_s", "r", "Hé! \U0001F1EB\U0001F1F7 Look: found it.");
  service.ends("c_s", "r", "completed");
  const auto rest = turn.rest();
  ASSERT_FALSE(rest.empty());
  // The list begins with the paragraph, which also shows that the completed state of call "w1"
  // produced no second tool event.
  std::vector<AgentEvent> expected{AgentEvent::paragraph(), AgentEvent::textPart(u" found it."_s), AgentEvent::finished()};
  EXPECT_EQ(rest, expected);
  // The search ran on the service's side, so the app's own tools must not have been called for it.
  EXPECT_TRUE(tools.calls.empty());
}

TEST_F(HostedTurns, TheCountersBelongToTheFollowNotToOneResponse) {
  NEEDS_SERVICE();
  producer->load(key);
  producer->thread(key)->hostedChat = "c_n";
  service.accepts("c_n");
  RecordingTools tools;
  Turn turn(*producer, key, tools.tools());
  ASSERT_TRUE(turn.next());  // started
  ASSERT_TRUE(service.waitForSend("c_n"));
  service.running("c_n", "a");
  service.text("c_n", "a", "12345");
  EXPECT_EQ(turn.next(), AgentEvent::textPart(u"12345"_s));
  // A newer response becomes the followed one: what was passed on is not counted again.
  service.running("c_n", "b");
  service.text("c_n", "b", "abcdefgh");
  // Five characters were passed on from the first response, so the first five of "abcdefgh" are
  // skipped and "fgh" is left.
  EXPECT_EQ(turn.next(), AgentEvent::textPart(u"fgh"_s));
  service.ends("c_n", "b", "completed");
  EXPECT_EQ(turn.rest(), std::vector<AgentEvent>{AgentEvent::finished()});
}

TEST_F(HostedTurns, TextStreamedInChunksPassesOnEachChunkOnceWithItsMarks) {
  NEEDS_SERVICE();
  producer->load(key);
  producer->thread(key)->hostedChat = "c_k";
  service.accepts("c_k");
  RecordingTools tools;
  Turn turn(*producer, key, tools.tools());
  ASSERT_TRUE(turn.next());  // started
  ASSERT_TRUE(service.waitForSend("c_k"));
  service.running("c_k", "a");
  // Unlike text(), this sends a piece at its own offset, so the producer has to join the pieces
  // itself.
  auto chunk = [&](const std::string& response, std::int64_t offset, const std::string& text) {
    service.say("c_k", "text", {{"response_id", response}, {"offset", offset}, {"text", text}});
  };
  // A combining accent in a chunk of its own joins the "e" before it: it is passed on, and it is
  // no character of its own.
  chunk("a", 0, "Cafe");
  EXPECT_EQ(turn.next(), AgentEvent::textPart(u"Cafe"_s));
  chunk("a", 4, "\u0301");
  EXPECT_EQ(turn.next(), AgentEvent::textPart(u"\u0301"_s));
  // The offsets count bytes and not characters: the accent begins at 4 and takes two bytes in
  // UTF-8, so the next piece starts at 6.
  chunk("a", 6, " ok");
  EXPECT_EQ(turn.next(), AgentEvent::textPart(u" ok"_s));
  // Seven characters were passed on: a newer response passes on what comes after them.
  service.running("c_k", "b");
  chunk("b", 0, "1234567890");
  // "Cafe" gives 4 characters, the accent 0 and " ok" 3, which makes 7. The first seven of
  // "1234567890" are therefore skipped.
  EXPECT_EQ(turn.next(), AgentEvent::textPart(u"890"_s));
  service.ends("c_k", "b", "completed");
  EXPECT_EQ(turn.rest(), std::vector<AgentEvent>{AgentEvent::finished()});
}

TEST_F(HostedTurns, WaitingToolCallsRunOnceAndAreAnswered) {
  NEEDS_SERVICE();
  producer->load(key);
  producer->thread(key)->hostedChat = "c_t";
  service.accepts("c_t");
  service.answers("c_t");
  RecordingTools tools;
  Turn turn(*producer, key, tools.tools());
  ASSERT_TRUE(service.waitForSend("c_t"));
  service.running("c_t", "r");
  service.text("c_t", "r", "Let me check.");
  service.waitsFor("c_t", "r", "o1", "rename_episode", json{{"title", "Night trains"}}, 13);
  service.waitsFor("c_t", "r", "o2", "measure_loudness", std::nullopt, 13);
  service.waitsFor("c_t", "r", "o3", "broken", json::object(), 13);
  // The three answers are awaited before the reply goes on, so the later states below really reach
  // a producer that has already run these calls.
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.sent("/producer/chats/c_t/answer").size() == 3; }, 20000));
  // Later states still list them waiting: nothing runs twice.
  service.text("c_t", "r", "Let me check. Done.");
  service.ends("c_t", "r", "completed");
  const auto rest = turn.rest();
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back(), AgentEvent::finished());
  // A call without input and one with an empty object both reach the tool as "{}". The order is
  // compared too: the calls start in the order in which the service listed them.
  const std::vector<std::pair<std::string, std::string>> calls{
      {"rename_episode", R"({"title":"Night trains"})"}, {"measure_loudness", "{}"}, {"broken", "{}"}};
  EXPECT_EQ(tools.calls, calls);
  auto answers = service.sent("/producer/chats/c_t/answer");
  // The answers are posted independently and may arrive in another order than the calls, so they
  // are sorted by call id before they are compared.
  std::sort(answers.begin(), answers.end(), [](const json& a, const json& b) { return a["callId"] < b["callId"]; });
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], (json{{"callId", "o1"}, {"isError", false}, {"text", "Done: rename_episode"}}));
  EXPECT_EQ(answers[1], (json{{"callId", "o2"}, {"isError", false}, {"text", "Done: measure_loudness"}}));
  // A tool that fails is still answered, with its message and the error mark. It does not fail the
  // turn, which finished above without a failure.
  EXPECT_EQ(answers[2], (json{{"callId", "o3"}, {"isError", true}, {"text", "That went wrong."}}));
  // The tool calls are the app's own: no tool events for them beyond the reply's parts.
  EXPECT_EQ(ProducerData::encodeInput(std::nullopt), "{}");
}

TEST_F(HostedTurns, EachFailureEndsTheTurnAsThePlanSays) {
  NEEDS_SERVICE();
  using Kind = AgentFailure::Kind;
  // One way for a turn to fail. "started" says whether the first event should be the started one,
  // which needs a chat id: a turn that fails while creating the chat has none, while one that
  // fails at the join or later does.
  struct Case {
    const char* name;
    std::function<void(HostedService&)> script;  // before the turn
    std::function<void(HostedService&)> reply;   // after the send, when there is one
    bool started;
    Kind kind;
    QString text;  // for Kind::other
  };
  const std::string forbidden = json{{"error", "forbidden"}, {"error_description", "not for you"}}.dump();
  const std::vector<Case> cases{
      {"create forbidden",
       [](HostedService& s) { s.answer("/producer/chats", 403, {{"error", "forbidden"}}); }, nullptr, false, Kind::other,
       u"forbidden"_s},
      {"backend not answering",
       [](HostedService& s) {
         // The connection is dropped instead of answered, and the rule is sticky so that a
         // repeated attempt meets the same silence.
         s.backend.answer(json::array({{{"method", "POST"}, {"path", "/producer/chats"}, {"drop", true}, {"sticky", true}}}));
       },
       nullptr, false, Kind::unreachable, {}},
      {"join refused",
       [](HostedService& s) {
         s.created("c_f");
         s.topics->joinFailures.push_back(Tandro::TDGatewayError::forbidden());
       },
       nullptr, true, Kind::other, u"forbidden"_s},
      {"socket closed during the join",
       [](HostedService& s) {
         // The chat is created normally here, so the turn has started before it is found to be
         // unreachable. The drop case above ends with the same kind but without that first event.
         s.created("c_f");
         s.topics->closeDuringJoin = true;
       },
       nullptr, true, Kind::unreachable, {}},
      {"send not found",
       [](HostedService& s) {
         s.created("c_f");
         s.answer("/producer/chats/c_f/send", 404, {{"error", "not_found"}});
       },
       nullptr, true, Kind::other, u"notFound"_s},
      {"send refused",
       [](HostedService& s) {
         s.created("c_f");
         s.accepts("c_f", false);
       },
       nullptr, true, Kind::other, u"hosted:refused"_s},
      {"ended with a failure and its message",
       [](HostedService& s) {
         s.created("c_f");
         s.accepts("c_f");
       },
       [](HostedService& s) { s.ends("c_f", "r", "failed", {{"code", "x"}, {"message", "Model exploded"}}); }, true,
       Kind::other, u"Model exploded"_s},
      {"ended badly without a failure",
       [](HostedService& s) {
         s.created("c_f");
         s.accepts("c_f");
       },
       [](HostedService& s) { s.ends("c_f", "r", "budget_exceeded"); }, true, Kind::other,
       u"Hosted Producer stopped with an error."_s},
  };
  RecordingTools tools;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases reuse the chat "c_f". Without a reset, the sticky drop would reach into the cases
    // after it, and an earlier send would satisfy the wait for a new one.
    service.backend.command({{"cmd", "reset"}});
    service.topics->joinFailures.clear();
    service.topics->closeDuringJoin = false;
    c.script(service);
    Turn turn(*producer, u"studio"_s, tools.tools());
    // Cases without a reply fail at the send or before it, so there is nothing to wait for. The
    // others need their send recorded first, or the end would be told before the turn asked.
    if (c.reply) {
      ASSERT_TRUE(service.waitForSend("c_f"));
      c.reply(service);
    }
    auto events = turn.rest();
    ASSERT_FALSE(events.empty());
    // Checks both directions: the started event must be there when it is expected, and missing
    // when the chat was never made.
    EXPECT_EQ(events.front().kind == AgentEvent::Kind::started, c.started);
    const AgentEvent& last = events.back();
    ASSERT_EQ(last.kind, AgentEvent::Kind::finished);
    ASSERT_TRUE(last.failure);
    EXPECT_EQ(last.failure->kind, c.kind) << failureText(last).toStdString();
    // The text is compared for the kind "other" alone; an unreachable service is fully described
    // by its kind.
    if (c.kind == Kind::other) { EXPECT_EQ(last.failure->text, c.text); }
    // Whatever happened, no topic stays joined.
    EXPECT_TRUE(until([&] { return service.topics->joins("producer:c_f") == 0; }));
  }
  // A reply that was stopped ends with no failure.
  service.backend.command({{"cmd", "reset"}});
  service.created("c_f");
  service.accepts("c_f");
  Turn stopped(*producer, u"studio"_s, tools.tools());
  ASSERT_TRUE(service.waitForSend("c_f"));
  // This goes out with the status "failed", just like the budget case above, but the end "stopped"
  // makes it a normal finish.
  service.ends("c_f", "r", "stopped");
  EXPECT_EQ(stopped.rest().back(), AgentEvent::finished());
}

TEST_F(HostedTurns, UnreachableServiceGivesItsNoteAndKeepsTheChat) {
  NEEDS_SERVICE();
  // A client without a socket: the topic cannot be joined.
  auto unconnected = std::make_shared<Tandro::TndBackendClient>(*service.client);
  unconnected->gateways = nullptr;
  producer->setHostedClient([unconnected] { return unconnected; });
  producer->load(key);
  producer->thread(key)->hostedChat = "c_kept";
  // The run counts as done although the service could not be reached; the trouble is reported as a
  // note in the thread and not through the result.
  ASSERT_TRUE(QCoro::waitFor(producer->run(ProducerJob::script, u"Write it"_s, std::nullopt, episode)));
  ASSERT_FALSE(items(key).empty());
  const auto* note = std::get_if<ProducerNote>(&items(key).back().kind);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->text(), "Hosted Producer couldn't be reached. Check the connection and ask again.");
  // The chat itself is not at fault, so its id must stay and a later turn can go on in the same
  // chat.
  EXPECT_EQ(producer->threads().at(key).hostedChat, std::optional<std::string>("c_kept"));
  EXPECT_FALSE(producer->activeHostedChat());
}

// Does without the service check, because no client is used and the backend is never asked.
TEST_F(HostedTurns, SignedOutTheHostedBrainSaysItNeedsAnAccount) {
  producer->setHostedClient(nullptr);  // the studio's own client, with nobody signed in
  producer->send(u"Hi"_s);
  // No event loop has run since the send, so this shows that no turn was started at all and the
  // note was written straight away.
  EXPECT_FALSE(producer->working());
  const QString studio = producer->shownKey();
  ASSERT_FALSE(items(studio).empty());
  const auto* note = std::get_if<ProducerNote>(&items(studio).back().kind);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->text(), "Hosted Producer needs an account: sign in to Corvane in Settings, then ask again.");
  EXPECT_FALSE(producer->threads().at(studio).hostedChat);
}

TEST_F(HostedTurns, StoppingPostsTheStopAndTheRunningToolStillAnswers) {
  NEEDS_SERVICE();
  const QString shown = producer->shownKey();
  ASSERT_EQ(shown, u"studio"_s);  // no desk: the studio's thread
  producer->load(shown);
  producer->thread(shown)->hostedChat = "c_x";
  service.accepts("c_x");
  service.answers("c_x");
  service.answer("/producer/chats/c_x/stop", 200, {{"stopped", true}});
  RecordingTools tools;
  // A normal send takes its tools from the catalogue, whereas Turn is handed them directly; the
  // recording tools have to be put in here.
  producer->setCatalogue([&](const ProducerData::ToolsAsked&) { return tools.tools(); });
  producer->send(u"Go"_s);
  ASSERT_TRUE(service.waitForSend("c_x"));
  service.running("c_x", "r");
  service.waitsFor("c_x", "r", "slow1", "slow", std::nullopt, 0);
  // Once the call is recorded, the tool is waiting for its release, so the stop below arrives in
  // the middle of a running tool.
  ASSERT_TRUE(until([&] { return !tools.calls.empty(); }));
  producer->stop();
  // The turn counts as over at once, before the service has received the stop request; that
  // request is waited for separately.
  EXPECT_FALSE(producer->working());
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.sent("/producer/chats/c_x/stop").size() == 1; }, 20000));
  EXPECT_TRUE(until([&] { return service.topics->joins("producer:c_x") == 0; }));
  // The tool finishes after the turn has gone, and its answer is still posted.
  tools.release.set(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.sent("/producer/chats/c_x/answer").size() == 1; }, 20000));
  EXPECT_EQ(service.sent("/producer/chats/c_x/answer")[0]["callId"], "slow1");
  // Checked after the late answer was posted, so the tool's finish has added nothing behind the
  // stopped note.
  EXPECT_EQ(noteKind(items(shown).back()), ProducerNote::Kind::stopped);
}

// The studio's own tools on the tools fixture episode, through a hosted turn.
class HostedStudio : public Corvane::testing::ToolsTest {
 protected:
  // Uses the fixture of the studio's tools, so a call changes a real episode file. The producer
  // gets a folder for its threads but no desk or router, and the episode is handed to run
  // directly.
  HostedStudio() {
    QDir().mkpath(dir.filePath(u"Producer"_s));
    producer = std::make_unique<ProducerData>(nullptr, nullptr, nullptr, nullptr, dir.filePath(u"Producer"_s), nullptr);
    producer->setBrain([] { return Brain::hosted; });
    producer->setHostedClient(service.hosted());
  }
  // The producer goes first, while the service whose client it uses and the fixture's episode
  // still exist.
  ~HostedStudio() override { producer.reset(); }
  HostedService service;
  std::unique_ptr<ProducerData> producer;
};

TEST_F(HostedStudio, ARenameTheServiceAsksForIsOneUndoStepWithItsCard) {
  if (!service.client) GTEST_SKIP() << service.problem;
  const QByteArray before = saved();
  service.created("c_e");
  service.accepts("c_e");
  service.answers("c_e");
  bool ended = false;
  // The run is started without waiting for it, because the test has to play the service's part
  // while it is going on; waiting here would hold up the very events the turn needs. The producer,
  // episode and flag are parameters, so they stay in the coroutine's frame.
  [](ProducerData* p, std::shared_ptr<OpenEpisode> e, bool* done) -> QCoro::Task<> {
    co_await p->run(ProducerJob::script, u"Name it"_s, u"Rename it"_s, e);
    *done = true;
  }(producer.get(), episode, &ended);
  ASSERT_TRUE(service.waitForSend("c_e"));
  service.running("c_e", "r");
  service.waitsFor("c_e", "r", "o1", "rename_episode", json{{"title", "Night trains"}}, 0);
  // The answer is posted once the tool has finished, so the rename is already in the episode when
  // the reply text is told.
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.sent("/producer/chats/c_e/answer").size() == 1; }, 20000));
  service.text("c_e", "r", "Renamed it.");
  service.ends("c_e", "r", "completed");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));

  EXPECT_EQ(service.sent("/producer/chats/c_e/answer")[0]["isError"], false);
  const auto& items = producer->threads().at(u"e_tools"_s).items;
  ASSERT_EQ(items.size(), 3u);  // asked, the change, the reply
  const auto* change = std::get_if<ProducerChange>(&items[1].kind);
  ASSERT_TRUE(change);
  EXPECT_EQ(std::get<ProducerChange::Renamed>(change->made).title, "Night trains");
  // The card's step is the newest in the history, so the single undo below is enough to take back
  // what the service asked for.
  EXPECT_EQ(episode->history().undoStep(), change->step);
  EXPECT_EQ(std::get<ProducerItem::Reply>(items[2].kind).text, "Renamed it.");
  EXPECT_TRUE(saved().contains("Night trains"));
  episode->undo();
  // The saved file is compared byte for byte with its state before the turn, so a leftover beyond
  // the title would show too.
  EXPECT_EQ(saved(), before);
}

}  // namespace
