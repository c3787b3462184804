/*
 * Runs whole sessions against fake providers: opening, sending, falling back along the chain of
 * models, resuming from the file, and calling helpers. Fixture gives each test its own directory,
 * a host that records events, and a list of fakes that engine() hands to the engine. A test
 * therefore registers its fakes first, then builds the engine, opens a session and sends. Results
 * are checked from several sides: the reply, the inputs the fakes received, the events the host
 * saw and the line types in the session's file.
 */
#include "Fakes.hpp"
#include "engine/Ostrel.hpp"
#include "engine/Session.hpp"
#include "record/Record.hpp"
#include "tools/mod/Toolbox.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace ostrel;
using ostrel::testing::FakeProvider;
using ostrel::testing::RecordingHost;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Makes times predictable. Each reading of now() moves on two seconds, so a turn measured with one
// reading at its start and one at its end lasts 2 seconds. The wall time stays at 1000, which is
// the created value expected in the head line, and sleeping returns at once.
class ManualClock final : public util::Clock {
 public:
  std::uint64_t unixSeconds() override { return 1000; }
  std::chrono::steady_clock::time_point now() override { return point += std::chrono::seconds(2); }
  void sleep(std::chrono::nanoseconds) override {}
  std::chrono::steady_clock::time_point point{};
};

providers::TurnOutput answer(std::string text) {
  providers::TurnOutput out;
  out.text = std::move(text);
  return out;
}

// The limit comes together with the failed flag; 42 is the reset time that later shows up in the
// limit event.
providers::TurnOutput limited(std::string text) {
  providers::TurnOutput out;
  out.text = std::move(text);
  out.failed = true;
  out.limit = record::Limit{42, "plan at its limit"};
  return out;
}

struct Fixture : ::testing::Test {
  fs::path root;
  fs::path folder;
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  std::vector<std::shared_ptr<FakeProvider>> fakes;

  void SetUp() override {
    // The process id and the test's name keep tests from sharing a directory, whether they run one
    // after another or in parallel processes.
    root = fs::temp_directory_path() / ("ostrel-session-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    folder = root / "work";
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(root); }

  // A fake that is not ready reports itself as signed out. The subscription flag matters when a
  // session is opened without a model.
  std::shared_ptr<FakeProvider> fake(std::string name, bool ready, FakeProvider::Turn turn, bool subscription = true) {
    auto p = std::make_shared<FakeProvider>(std::move(name), ready, subscription, std::move(turn));
    fakes.push_back(p);
    return p;
  }

  // Copies the list of fakes as it stands, so a fake added after this call is unknown to the
  // engine.
  Ostrel engine() {
    EngineOptions options;
    options.dataDir = root / "data";
    options.executable = "/usr/bin/true";
    // Only HOME is passed on. A key set in the developer's own environment can't reach the engine
    // and change which providers have one.
    options.environment = util::Env{{"HOME", root.string()}};
    std::vector<providers::SharedProvider> agents(fakes.begin(), fakes.end());
    options.agents = agents;
    options.clock = std::make_shared<ManualClock>();
    return Ostrel::make(options).value();
  }

  engine::SessionOptions options(std::optional<std::string> model, std::vector<std::string> fallback = {}) {
    engine::SessionOptions o;
    o.folder = folder.string();
    o.model = std::move(model);
    o.fallback = std::move(fallback);
    return o;
  }

  // Returns the type of each line in file order. json::parse throws on a damaged line, so this
  // suits files without cut lines.
  std::vector<std::string> fileLines(const engine::Session& session) {
    std::ifstream in(session.record().path);
    std::vector<std::string> types;
    std::string line;
    while (std::getline(in, line)) types.push_back(json::parse(line).at("type").get<std::string>());
    return types;
  }
};

}  // namespace

// Each case starts from options that would open and changes one of them. Provider names are
// matched with their case, so Claude-code is unknown although claude-code exists. The name shell
// is refused although it is well formed, the other two tool names for a space and for being empty.
TEST_F(Fixture, OpenRefusesBadFoldersModelsAndToolNames) {
  fake("claude-code", true, [](auto&) { return answer("x"); });
  auto e = engine();
  struct Case {
    std::function<void(engine::SessionOptions&)> change;
    std::string text;
  };
  std::vector<Case> cases{
      {[&](auto& o) { o.folder = ""; }, " is not a folder"},
      {[&](auto& o) { o.folder = (root / "nope").string(); }, (root / "nope").string() + " is not a folder"},
      {[&](auto& o) { o.model = "bad model"; },
       "\"bad model\" is not a model: write it as provider/model, like claude-code/opus"},
      {[&](auto& o) { o.fallback = {"Claude-code"}; },
       "Claude-code is not a provider here. There are: claude-code. Add an API with `providers: { Claude-code: { url, key } }`."},
      {[&](auto& o) { o.helpers = {"openrouter"}; },
       "openrouter has no key: give one in `providers.openrouter.key`, or set OPENROUTER_API_KEY."},
      {[&](auto& o) {
         o.tools = {{"shell", "d", {}}};
       },
       "\"shell\" can't be a tool's name here"},
      {[&](auto& o) {
         o.tools = {{"my tool", "d", {}}};
       },
       "\"my tool\" can't be a tool's name here"},
      {[&](auto& o) {
         o.tools = {{"", "d", {}}};
       },
       "\"\" can't be a tool's name here"},
  };
  for (const auto& c : cases) {
    auto o = options("claude-code/opus");
    c.change(o);
    auto session = engine::Session::open(e, o, host);
    ASSERT_FALSE(session) << c.text;
    EXPECT_EQ(session.error().text(), c.text);
  }
  // Every refusal must come before anything is written, so not even the sessions directory exists.
  EXPECT_FALSE(fs::exists(root / "data" / "sessions"));
}

TEST_F(Fixture, OpenWritesTheHeadAndPicksAReadySubscription) {
  fake("claude-code", false, [](auto&) { return answer("x"); });
  fake("codex", true, [](auto&) { return answer("x"); });
  auto e = engine();
  // With no model named, the first link is chosen by readiness: claude-code is signed out, so
  // codex leads, and the fallback follows it in the chain even though it isn't ready.
  auto o = options(std::nullopt, {"claude-code/opus"});
  // Instructions of nothing but spaces count as none and leave no member in the head line. The
  // application's tools aren't written there either.
  o.instructions = "   ";
  o.tools = {{"get_episode", "d", json::object()}};
  auto session = engine::Session::open(e, o, host).value();
  EXPECT_EQ(session.currentModel(), "codex");
  std::ifstream in(session.record().path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(
      line,
      "{\"type\":\"session\",\"id\":\"" + session.id() + "\",\"folder\":\"" + fs::canonical(folder).string() +
          "\",\"chain\":[\"codex\",\"claude-code/opus\"],\"helpers\":[],\"confirm\":false,\"network\":false,\"created\":1000}");
}

TEST_F(Fixture, OpenWithoutAReadySubscriptionNamesEveryDetail) {
  fake("claude-code", false, [](auto&) { return answer("x"); });
  fake("codex", false, [](auto&) { return answer("x"); });
  auto session = engine::Session::open(engine(), options(std::nullopt), host);
  EXPECT_EQ(session.error().text(),
            "No subscription is ready on this machine. claude-code is signed out. codex is signed out. Or name a model "
            "of an API: `model: \"openrouter/\xE2\x80\xA6\"`.");
}

TEST_F(Fixture, APlanLimitMovesTheMessageToTheNextModel) {
  fake("claude-code", true, [](auto&) { return limited("half"); });
  auto codex = fake("codex", true, [](auto&) { return answer("whole"); });
  auto session = engine::Session::open(engine(), options("claude-code/opus", {"codex"}), host).value();
  // The spaces and line feed around the message are trimmed before it is recorded, as the asked
  // text below shows.
  auto reply = session.send("  do it \n", std::nullopt).value();
  EXPECT_EQ(reply.text, "whole");
  EXPECT_EQ(reply.provider, "codex");
  // A target without a model, such as plain codex, is recorded under the model name default.
  EXPECT_EQ(reply.model, "default");
  // The reply speaks for the last turn, so the limit that ended the first one shows only in the
  // list of turns.
  EXPECT_FALSE(reply.limit);
  ASSERT_EQ(reply.turns.size(), 2u);
  EXPECT_EQ(reply.turns[0].limit, (record::Limit{42, "plan at its limit"}));
  EXPECT_EQ(reply.turns[0].model, "opus");
  EXPECT_EQ(reply.turns[0].asked, "do it");
  EXPECT_TRUE(reply.turns[1].continues);
  EXPECT_EQ(reply.turns[1].n, 2u);
  EXPECT_EQ(reply.turns[1].seconds, 2u);
  // The position counts from zero along the chain: 0 is claude-code/opus, 1 is codex.
  EXPECT_EQ(session.at(), 1u);
  EXPECT_EQ(host->types(), (std::vector<std::string>{"started", "limit", "switched", "started"}));
  EXPECT_EQ(
      host->events[1],
      json::parse(
          R"({"type":"limit","provider":"claude-code","model":"opus","resetsAt":42,"message":"plan at its limit"})"));
  EXPECT_EQ(host->events[2], json::parse(R"({"type":"switched","from":"claude-code/opus","to":"codex"})"));
  // The new position is written before the second turn ends up in the file, so a resume after a
  // break between the two would already start on codex.
  EXPECT_EQ(fileLines(session), (std::vector<std::string>{"session", "turn", "at", "turn"}));
  ASSERT_EQ(codex->inputs.size(), 1u);
  EXPECT_TRUE(codex->inputs[0].continues);
  // Codex has no session of its own yet, so it is told the conversation from the beginning,
  // including the half answer.
  EXPECT_NE(codex->inputs[0].catchUp.value().find("This conversation is already under way"), std::string::npos);
  // Later messages start on the model it moved to.
  session.send("more", std::nullopt).value();
  EXPECT_EQ(codex->inputs.size(), 2u);
}

TEST_F(Fixture, ANotReadyModelIsPassedWithANotice) {
  fake("claude-code", false, [](auto&) { return answer("never"); });
  auto codex = fake("codex", true, [](auto&) { return answer("ok"); });
  fake(
      "third", true, [](auto&) { return answer("x"); }, false);
  auto session = engine::Session::open(engine(), options("claude-code", {"codex"}), host).value();
  auto reply = session.send("hi", std::nullopt).value();
  EXPECT_EQ(reply.turns.size(), 1u);
  // The skipped model never started a turn, so codex takes the message as new. No turn is recorded
  // for claude-code, just the move along the chain.
  EXPECT_FALSE(codex->inputs.at(0).continues);
  EXPECT_EQ(host->types(), (std::vector<std::string>{"notice", "switched", "started"}));
  EXPECT_EQ(host->events[0].at("text"), "claude-code is signed out.");
  EXPECT_EQ(fileLines(session), (std::vector<std::string>{"session", "at", "turn"}));
  // The last model not ready fails the call.
  auto alone = engine::Session::open(engine(), options("claude-code"), host).value();
  EXPECT_EQ(alone.send("hi", std::nullopt).error().text(), "claude-code is signed out.");
  // The provider is signed out here too, yet the error is about the words: a blank message is
  // refused before readiness is looked at.
  EXPECT_EQ(alone.send(" \n ", std::nullopt).error().text(), "a message needs words");
}

TEST_F(Fixture, AStoppedTurnOrAnExplicitModelNeverFallsBack) {
  // The turn is both limited and stopped. The stop wins, since carrying on with another model
  // would go against the person who stopped it.
  fake("claude-code", true, [](const providers::TurnInput&) {
    auto out = limited("");
    out.stopped = true;
    return out;
  });
  auto codex = fake("codex", true, [](auto&) { return limited("codex too"); });
  auto session = engine::Session::open(engine(), options("claude-code", {"codex"}), host).value();
  auto stopped = session.send("hi", std::nullopt).value();
  EXPECT_TRUE(stopped.stopped);
  EXPECT_TRUE(stopped.limit);
  EXPECT_EQ(stopped.turns.size(), 1u);
  // A model named for one message is used for that message alone. Its limit doesn't start a
  // fallback, and the session's position stays at 0.
  auto explicitModel = session.send("again", std::string("codex")).value();
  EXPECT_EQ(explicitModel.turns.size(), 1u);
  EXPECT_EQ(explicitModel.provider, "codex");
  EXPECT_EQ(session.at(), 0u);
  EXPECT_EQ(
      session.send("x", std::string("nobody")).error().text(),
      "nobody is not a provider here. There are: claude-code, codex. Add an API with `providers: { nobody: { url, key } }`.");
}

TEST_F(Fixture, NativeSessionsAndCatchUpText) {
  int call = 0;
  auto claude = fake("claude-code", true, [&](auto&) {
    auto out = answer("c" + std::to_string(++call));
    // Only the first call hands back a native session id; the second and third return none, which
    // the checks below depend on.
    if (call == 1) out.native = "native-1";
    return out;
  });
  fake("codex", true, [](auto&) { return answer("x"); });
  auto session = engine::Session::open(engine(), options("claude-code"), host).value();
  session.send("one", std::nullopt).value();
  session.send("two", std::string("codex")).value();
  session.send("three", std::nullopt).value();
  session.send("four", std::nullopt).value();
  // Claude-code gets the first, third and fourth messages, since the second names codex. Its input
  // 1 is therefore turn 3, and its input 2 is turn 4.
  ASSERT_EQ(claude->inputs.size(), 3u);
  EXPECT_FALSE(claude->inputs[0].native);
  EXPECT_FALSE(claude->inputs[0].catchUp);
  // Its own session continues; only the codex turn is told.
  EXPECT_EQ(claude->inputs[1].native, "native-1");
  auto catchUp = claude->inputs[1].catchUp.value();
  EXPECT_EQ(catchUp.rfind("Since your last turn", 0), 0u);
  EXPECT_EQ(catchUp.find("## Turn 1,"), std::string::npos);
  EXPECT_NE(catchUp.find("## Turn 2, by codex/default"), std::string::npos);
  // No id came back, so the next turn starts fresh with everything.
  EXPECT_FALSE(claude->inputs[2].native);
  EXPECT_NE(claude->inputs[2].catchUp.value().find("## Turn 1,"), std::string::npos);
  // One native line in all, straight after the turn that returned the id.
  EXPECT_EQ(fileLines(session), (std::vector<std::string>{"session", "turn", "native", "turn", "turn", "turn"}));
}

TEST_F(Fixture, ResumeFoldsTheFileAndRepairsACutLine) {
  fake("claude-code", true, [](auto&) { return answer("x"); });
  fake("codex", true, [](auto&) { return answer("y"); });
  auto e = engine();
  auto session = engine::Session::open(e, options("claude-code", {"codex"}), host).value();
  session.send("one", std::nullopt).value();
  auto path = session.record().path;
  { std::ofstream(path, std::ios::app) << "{\"type\":\"at\",\"index\":1}\n{\"type\":\"turn\",\"n\":2,\"ask"; }
  // The whole index line counts and the cut turn doesn't: one turn is kept, and the session stands
  // on codex at position 1.
  auto resumed = engine::Session::resume(e, session.id(), {}, host).value();
  EXPECT_EQ(resumed.record().turns.size(), 1u);
  EXPECT_EQ(resumed.at(), 1u);
  EXPECT_EQ(resumed.currentModel(), "codex");
  auto reply = resumed.send("two", std::nullopt).value();
  // The cut turn never counted, so its number 2 is given out again.
  EXPECT_EQ(reply.turns.at(0).n, 2u);
  auto again = engine::Session::resume(e, session.id(), {}, host).value();
  // Shows that the fragment was ended before the new turn was appended. Joined to the fragment,
  // the new turn would be unreadable and just one turn would come back.
  EXPECT_EQ(again.record().turns.size(), 2u);

  EXPECT_EQ(engine::Session::resume(e, "abc", {}, host).error().text(), "\"abc\" is not a session");
  // Well formed but without a file, so this gets past the id check and fails at the next step. The
  // garbage written next gives it a file with no head line, which is a different error.
  std::string unknown = "00000000-0000-4000-8000-000000000000";
  EXPECT_EQ(engine::Session::resume(e, unknown, {}, host).error().text(), "no session " + unknown + " is kept here");
  { std::ofstream(root / "data/sessions" / (unknown + ".jsonl")) << "garbage\n"; }
  EXPECT_EQ(engine::Session::resume(e, unknown, {}, host).error().text(), "session " + unknown + " has no beginning");
  // Has to come last, because a session can't be resumed once its folder is gone.
  fs::remove_all(folder);
  EXPECT_EQ(engine::Session::resume(e, session.id(), {}, host).error().text(),
            "the session's folder " + session.record().head.folder + " is no longer there");
}

TEST_F(Fixture, HelpersRunOnTheFirstReadyModelQuietly) {
  std::shared_ptr<FakeProvider> codex;
  fake("claude-code", true, [](const providers::TurnInput& input) {
    auto first = input.toolbox->call("helper", json{{"task", "count files"}});
    // There is no task member here, so the helper runs with empty text, which makes the codex fake
    // return a single space.
    auto second = input.toolbox->call("helper", json{{"prompt", ""}});
    return answer(first.text + "|" + second.text);
  });
  fake(
      "sleepy", false, [](auto&) { return answer("never"); }, false);
  codex = fake("codex", true, [](const providers::TurnInput& input) {
    input.emit(event::Event::text("hidden"));
    return answer(input.text.empty() ? " " : "found 3");
  });
  auto o = options("claude-code");
  o.helpers = {"sleepy", "codex/fast"};
  auto session = engine::Session::open(engine(), o, host).value();
  auto reply = session.send("go", std::nullopt).value();
  // A blank report is replaced by a sentence for the agent that called the helper, while the
  // helper_done event below still carries the raw space.
  EXPECT_EQ(reply.text, "found 3|The helper ended without a report.");
  ASSERT_EQ(codex->inputs.size(), 2u);
  EXPECT_TRUE(codex->inputs[0].helper);
  // The signed-out sleepy is passed over, and the model part of codex/fast reaches the provider.
  EXPECT_EQ(codex->inputs[0].model, "fast");
  EXPECT_EQ(codex->inputs[0].text, "count files");
  std::vector<json> helperEvents;
  for (const auto& e : host->events)
    if (e.at("type") == "helper" || e.at("type") == "helper_done") helperEvents.push_back(e);
  EXPECT_EQ(
      helperEvents,
      (std::vector<json>{json::parse(R"({"type":"helper","id":"helper-1","model":"codex/fast","task":"count files"})"),
                         json::parse(R"({"type":"helper_done","id":"helper-1","report":"found 3","failed":false})"),
                         json::parse(R"({"type":"helper","id":"helper-2","model":"codex/fast","task":""})"),
                         json::parse(R"({"type":"helper_done","id":"helper-2","report":" ","failed":false})")}));
  // Text that a helper emits while it works must not reach the host. Events without a text member
  // give the empty default and pass.
  for (const auto& e : host->events) EXPECT_NE(e.value("text", ""), "hidden");
  ASSERT_EQ(reply.turns[0].tools.size(), 2u);
  EXPECT_EQ(reply.turns[0].tools[0].helper, (record::HelperUse{"codex/fast", "found 3"}));
}

TEST_F(Fixture, NoHelperCouldRunNamesTheLastReason) {
  fake("claude-code", true, [](const providers::TurnInput& input) {
    auto out = input.toolbox->call("helper", json{{"task", "t"}});
    // The suffix makes the tool's failed flag visible in the reply. The failure stays within the
    // tool call, and the calling agent's turn goes on to answer.
    return answer(out.text + (out.failed ? " (failed)" : ""));
  });
  fake(
      "sleepy", false, [](auto&) { return answer("never"); }, false);
  auto o = options("claude-code");
  o.helpers = {"sleepy"};
  auto session = engine::Session::open(engine(), o, host).value();
  EXPECT_EQ(session.send("go", std::nullopt).value().text,
            "No helper could run: sleepy is signed out. Do the task yourself. (failed)");
  // A helper is announced only once a ready model is found, so here no helper event may appear.
  for (const auto& type : host->types()) EXPECT_NE(type, "helper");
}

TEST_F(Fixture, ALongAgentsFileIsCutWithANotice) {
  std::optional<std::string> seen;
  fake("claude-code", true, [&](const providers::TurnInput& input) {
    seen = input.instructions;
    return answer("x");
  });
  { std::ofstream(folder / "AGENTS.md") << std::string(40000, 'a'); }
  auto o = options("claude-code");
  o.instructions = "  Mine.  ";
  auto session = engine::Session::open(engine(), o, host).value();
  session.send("go", std::nullopt).value();
  // The session's own instructions come first, trimmed, then a heading and the first 32768 of the
  // file's 40000 bytes. The cut is told to the host and not to the agent.
  EXPECT_EQ(seen, "Mine.\n\n# The project's own instructions (its AGENTS.md)\n\n" + std::string(32768, 'a'));
  EXPECT_EQ(
      host->events.at(0),
      json::parse(
          R"({"type":"notice","text":"The folder's AGENTS.md is 40000 bytes; the agent is given its first 32768."})"));
}

TEST_F(Fixture, StatusesAreCachedForAMinute) {
  auto claude = fake("claude-code", true, [](auto&) { return answer("x"); });
  auto e = engine();
  e.providers();
  e.providers();
  // Two calls in a row ask the provider for its status once; the second is answered from what was
  // kept. The clock moves on only two seconds a reading, so little time passes between them.
  EXPECT_EQ(claude->statusCalls.load(), 1);
  auto models = e.models();
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].id, "claude-code/m1");
}
