/*
 * Drives tools::Toolbox with a FakeHost and scratch folders, and checks which tools it lists, when
 * it asks the person, what it announces and records, and which paths its file tools refuse. A call
 * takes the next id, announces a "tool" event, asks for approval where needed, does its work and
 * ends with "tool_done"; used() keeps the record afterwards. The host gathers approvals, events
 * and calls passed on to the application. In the ToolboxTest fixture all toolboxes made in a test
 * share one host and one stop flag, so what the host holds adds up unless a test clears it.
 */
#include "FakeHost.hpp"
#include "Scratch.hpp"
#include "tools/mod/Toolbox.hpp"

#include <fcntl.h>
#include <functional>
#include <set>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace ostrel {
namespace {

using nlohmann::json;
using sandbox::Sandbox;
using testing::FakeHost;
using testing::Scratch;

// A clock whose sleeps pass at once and move its time on.
struct StepClock final : util::Clock {
  // Starts at zero and grows just by what is slept, so its value is the total time waited and can
  // be compared exactly. Tests set it back to 0 between steps.
  std::atomic<std::int64_t> nanos{0};
  std::uint64_t unixSeconds() override { return 0; }
  std::chrono::steady_clock::time_point now() override {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanos.load()));
  }
  // Time moves on before the hook runs, so the hook sees the moment at which the sleep ends. That
  // lets it change state at a chosen time without a second thread.
  void sleep(std::chrono::nanoseconds d) override {
    nanos += d.count();
    if (onSleep) onSleep();
  }
  // Empty unless a test sets it. Calling an empty std::function throws, hence the check in
  // sleep().
  std::function<void()> onSleep;
};

struct ToolboxTest : ::testing::Test {
  Scratch work;
  std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
  StopFlag stop = makeStopFlag();
  // Awkward on purpose: "read" collides with an engine tool, "cut" appears twice, and the second
  // one has a null schema. The listing and dispatch tests rely on all three.
  std::vector<tools::ToolSpec> appTools = {{"read", "the app's read", json::object()},
                                           {"cut", "cuts", json{{"type", "object"}}},
                                           {"cut", "a second cut", nullptr}};
  // Each call builds a separate toolbox with its own numbering and its own copy of appTools.
  // Without a runner there is no helper tool.
  std::shared_ptr<tools::Toolbox> make(bool confirm, Sandbox sandbox = Sandbox::bubblewrap,
                                       SharedHelperRunner runner = nullptr,
                                       std::shared_ptr<util::Clock> clock = util::systemClock()) {
    return std::make_shared<tools::Toolbox>(sandbox::Policy{work.root(), {}, {}, false}, sandbox, host, stop,
                                            std::make_shared<util::Env>(util::Env{{"PATH", "/usr/bin:/bin"}}),
                                            std::make_shared<std::vector<tools::ToolSpec>>(appTools), nullptr,
                                            std::move(runner), confirm, std::nullopt, std::move(clock));
  }
};

TEST_F(ToolboxTest, ListsEngineToolsThenTheApplicationsAsTheyCame) {
  auto runner = std::make_shared<HelperRunner>([](const std::string&, const tools::Toolbox&) {
    return HelperRun{event::ToolOutput::ok("r"), "m"};
  });
  auto names = [](const std::vector<tools::ToolSpec>& specs) {
    std::vector<std::string> out;
    for (const auto& s : specs) out.push_back(s.name);
    return out;
  };
  auto session = make(false, Sandbox::bubblewrap, runner);
  // The engine's tools come first, and the application's follow in their own order with duplicates
  // kept. "helper" is listed because a runner was given; the derived toolbox below lacks it, so a
  // helper is not offered helpers.
  EXPECT_EQ(names(session->specs()), (std::vector<std::string>{"read", "list", "search", "edit", "write", "shell",
                                                               "helper", "read", "cut", "cut"}));
  EXPECT_EQ(names(session->derive("helper-1")->specs()),
            (std::vector<std::string>{"read", "list", "search", "edit", "write", "shell", "read", "cut", "cut"}));
  auto specs = session->specs();
  // Index 9 is the second "cut": six engine tools, "helper", "read" and the first "cut" take 0 to
  // 8. Its null schema is handed on as it came.
  EXPECT_EQ(specs[9].schema, nullptr);
  EXPECT_FALSE(specs[1].schema.contains("required"));
  EXPECT_EQ(specs[2].schema["required"], json::array({"pattern"}));
  EXPECT_EQ(specs[3].schema["required"], json::array({"path", "old", "new"}));
  EXPECT_EQ(specs[0].schema["properties"]["path"],
            (json{{"type", "string"}, {"description", "A path in the work folder."}}));
  EXPECT_TRUE(specs[5].description.find("and it reaches no network. It ends after `timeout` seconds (120 unless given, "
                                        "1800 at most)") != std::string::npos)
      << specs[5].description;
  EXPECT_TRUE(make(false, Sandbox::none)
                  ->specs()[5]
                  .description.find("This machine has no sandbox, so the person is asked before each command.") !=
              std::string::npos);
}

TEST_F(ToolboxTest, AsksWhereTheSessionOrTheMachineRequires) {
  work.write("f.txt", "old");
  struct Case {
    bool confirm;
    Sandbox sandbox;
    std::string tool;
    json input;
    // Without a value, the call must go through with no question asked.
    std::optional<std::string> why;
  };
  const std::string each = "This session asks before each command and each change.";
  const std::string noBox = "This machine has no sandbox to hold a command in.";
  // Where both reasons apply, the session's rule is the one given. A missing sandbox matters for
  // the shell alone, so a write without confirm asks nothing. The application's "cut" is not asked
  // about here even with confirm on.
  const Case cases[] = {
      {true, Sandbox::bubblewrap, "read", {{"path", "f.txt"}}, std::nullopt},
      {true, Sandbox::bubblewrap, "search", {{"pattern", "x"}}, std::nullopt},
      {true, Sandbox::bubblewrap, "cut", json::object(), std::nullopt},
      {true, Sandbox::bubblewrap, "edit", {{"path", "f.txt"}, {"old", "a"}, {"new", "b"}}, each},
      {true, Sandbox::bubblewrap, "write", {{"path", "g.txt"}, {"content", "x"}}, each},
      {true, Sandbox::none, "shell", {{"command", "true"}}, each},
      {false, Sandbox::none, "shell", {{"command", "true"}}, noBox},
      {false, Sandbox::bubblewrap, "shell", {{"command", "true"}}, std::nullopt},
      {false, Sandbox::none, "write", {{"path", "g.txt"}, {"content", "x"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The host outlives the toolbox of each case, so earlier questions have to go before counting.
    // A new toolbox per case is also why the id is "call-1" each time.
    host->approvals.clear();
    auto toolbox = make(c.confirm, c.sandbox);
    // The result does not matter here. The edit looks for "a" in a file that holds "old", and the
    // person is still asked.
    toolbox->call(c.tool, c.input);
    if (!c.why) {
      EXPECT_TRUE(host->approvals.empty()) << c.tool;
    } else {
      ASSERT_EQ(host->approvals.size(), 1u) << c.tool;
      EXPECT_EQ(host->approvals[0].why, *c.why);
      EXPECT_EQ(host->approvals[0].id, "call-1");
      EXPECT_EQ(host->approvals[0].input, c.input);
    }
  }
}

TEST_F(ToolboxTest, RefusedAndStoppedCallsAreAnnouncedAndRecordedButDoNothing) {
  host->allow = false;
  auto toolbox = make(true);
  auto refused = toolbox->call("write", json{{"path", "x.txt"}, {"content", "no"}});
  // A refusal sets both failed and denied; the stopped call further down sets failed alone.
  EXPECT_EQ(refused, (event::ToolOutput{"The person did not allow this. Do not try it another way; say what you wanted "
                                        "to do and why.",
                                        true, true}));
  EXPECT_FALSE(std::filesystem::exists(work / "x.txt"));
  // Set before the second call begins, so that call is turned away before any question. The
  // approval count stays at the one from the write, although the host would now allow it.
  stop->store(true);
  host->allow = true;
  EXPECT_EQ(toolbox->call("shell", json{{"command", "touch y"}}), event::ToolOutput::failure("The turn was stopped."));
  EXPECT_EQ(host->approvals.size(), 1u) << "a stopped call asks nothing";
  auto events = host->eventsCopy();
  // Two calls give two events each: refused and stopped calls are still announced and closed, so
  // nobody listening is left with an open call.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(
      events[0],
      (json{{"type", "tool"}, {"id", "call-1"}, {"name", "write"}, {"input", {{"path", "x.txt"}, {"content", "no"}}}}));
  EXPECT_EQ(events[1]["type"], "tool_done");
  EXPECT_EQ(events[1]["denied"], true);
  EXPECT_EQ(events[1]["output"], refused.text);
  EXPECT_EQ(events[3], (json{{"type", "tool_done"},
                             {"id", "call-2"},
                             {"output", "The turn was stopped."},
                             {"failed", true},
                             {"denied", false}}));
  auto used = toolbox->used();
  ASSERT_EQ(used.size(), 2u);
  // The input is recorded as JSON text with its keys in sorted order, so "content" stands before
  // "path" although the call gave them the other way round.
  EXPECT_EQ(used[0], (record::ToolUse{"write", "{\"content\":\"no\",\"path\":\"x.txt\"}", true, true, std::nullopt}));
  EXPECT_EQ(used[1].name, "shell");
}

TEST_F(ToolboxTest, DispatchesEngineNamesFirstThenTheApplicationsFirstMatch) {
  work.write("f.txt", "engine's");
  auto toolbox = make(false);
  // The application also offers a "read", but the engine's name wins. The host's count of one call
  // below confirms this, since "cut" is the only call it received.
  EXPECT_EQ(toolbox->call("read", json{{"path", "f.txt"}}).text, "engine's");
  // Echoes the input and sets both flags, to show that the application's answer comes back
  // unaltered.
  host->answer = [](const std::string&, const json& input) { return event::ToolOutput{input.dump(), true, true}; };
  EXPECT_EQ(toolbox->call("cut", json{{"at", 1}}), (event::ToolOutput{"{\"at\":1}", true, true}));
  EXPECT_EQ(host->toolCalls.size(), 1u);
  EXPECT_EQ(toolbox->call("nope", json{}), event::ToolOutput::failure("There is no tool named nope."));
}

TEST_F(ToolboxTest, RecordsInputCutAtTwoHundredFortyCharacters) {
  auto toolbox = make(false);
  // {"x":"…"} is 8 characters around the text.
  toolbox->call("nope", json{{"x", std::string(232, 'a')}});
  // With 232 letters the JSON is 232 + 8 = 240 characters and is kept whole. With 233 it is 241,
  // so the closing brace falls away and an ellipsis follows the 240 characters that stay.
  toolbox->call("nope", json{{"x", std::string(233, 'a')}});
  toolbox->call("nope", json{{"x", std::string(300, 'e') + "é"}});
  auto used = toolbox->used();
  EXPECT_EQ(used[0].input, "{\"x\":\"" + std::string(232, 'a') + "\"}");
  EXPECT_EQ(used[1].input, "{\"x\":\"" + std::string(233, 'a') + "\"" + "…");
  // Six characters come before the text, so 234 letters fill the 240; the ellipsis is added beyond
  // the limit.
  EXPECT_EQ(used[2].input, "{\"x\":\"" + std::string(234, 'e') + "…");
}

TEST_F(ToolboxTest, HelpersShareNumberingAndAreRecordedOnceByTheirParent) {
  // Held outside the runner so the helper's toolbox can still be examined after the run. A later
  // run replaces it.
  std::shared_ptr<tools::Toolbox> helperBox;
  std::vector<std::string> tasks;
  auto runner = std::make_shared<HelperRunner>([&](const std::string& task, const tools::Toolbox& caller) {
    tasks.push_back(task);
    helperBox = caller.derive("helper-1");
    helperBox->call("list", json::object());
    // A helper asking for a helper gets a refusal as text, and the call still takes a number and a
    // record.
    auto nested = helperBox->call("helper", json{{"task", "more"}});
    return HelperRun{event::ToolOutput::ok("report: " + nested.text), "claude-code/opus"};
  });
  auto toolbox = make(true, Sandbox::bubblewrap, runner);
  // The task is a number and not text, so it is passed over and the prompt is used instead.
  auto out = toolbox->call("helper", json{{"task", 7}, {"prompt", "look around"}});
  EXPECT_EQ(out.text, "report: A helper starts no helpers: do the task yourself.");
  EXPECT_EQ(tasks, std::vector<std::string>{"look around"});
  EXPECT_EQ(toolbox->call("helper", json::object()), event::ToolOutput::failure("helper needs a task"));
  // An empty text still counts as a task and reaches the runner, unlike the call above with no
  // task key at all.
  toolbox->call("helper", json{{"description", ""}});
  EXPECT_EQ(tasks.back(), "");

  auto events = host->eventsCopy();
  // In the first run the order is: helper opens as call-1, list opens and closes as call-2, the
  // nested helper opens and closes as call-3, then call-1 closes. Numbers come from one shared
  // count, and events from inside the helper carry its name.
  ASSERT_GE(events.size(), 6u);
  EXPECT_EQ(events[0]["id"], "call-1");
  EXPECT_FALSE(events[0].contains("helper"));
  EXPECT_EQ(
      events[1],
      (json{{"type", "tool"}, {"id", "call-2"}, {"name", "list"}, {"input", json::object()}, {"helper", "helper-1"}}));
  EXPECT_EQ(events[3]["id"], "call-3");
  EXPECT_EQ(events[3]["helper"], "helper-1");
  // The box from the last run holds its own two calls. The parent's record has just its three
  // helper calls, so nothing a helper did is listed twice.
  EXPECT_EQ(helperBox->used().size(), 2u);
  auto used = toolbox->used();
  ASSERT_EQ(used.size(), 3u);
  EXPECT_EQ(used[0].helper, (record::HelperUse{"claude-code/opus", out.text}));
  EXPECT_EQ(make(false)->call("helper", json{{"task", "x"}}).text, "A helper starts no helpers: do the task yourself.");
}

TEST_F(ToolboxTest, ConcurrentCallsGetDistinctIdsAndANewTurnStartsAtOne) {
  auto toolbox = make(false);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { toolbox->call("list", json::object()); });
  for (auto& t : threads) t.join();
  std::set<std::string> ids;
  // Opening events alone are counted, because a call's closing event repeats its id. Eight
  // distinct ids from eight threads show that no number was given out twice.
  for (const auto& e : host->eventsCopy())
    if (e["type"] == "tool") ids.insert(e["id"].get<std::string>());
  EXPECT_EQ(ids.size(), 8u);
  // The same host has already seen eight calls, yet a new toolbox begins at one: the count belongs
  // to the toolbox, not to the host.
  EXPECT_EQ(make(false)->begin("list", json{}), "call-1");
}

TEST_F(ToolboxTest, WaitsAtMostOneSecondForAnAgentsOutput) {
  auto clock = std::make_shared<StepClock>();
  auto toolbox = make(false, Sandbox::bubblewrap, nullptr, clock);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Bytes left in the pipe mean that the program has said something its reader has not yet taken,
  // which is what begin() waits for.
  ASSERT_EQ(::write(fds[1], "unread", 6), 6);
  auto program = std::make_shared<process::Caught>();
  program->stdoutFd = fds[0];
  toolbox->hearAfter(program);
  toolbox->begin("list", json{});
  EXPECT_EQ(clock->nanos.load(), 1000000000) << "output never read: one second, then the call goes on";

  clock->nanos = 0;
  char sink[16];
  // Empties the pipe, so that the busy flag alone is what keeps the next call waiting.
  ASSERT_EQ(::read(fds[0], sink, sizeof sink), 6);
  program->busy = true;
  // The output reader hands out its last lines after 5 ms.
  clock->onSleep = [&] {
    // Clears the flag once 5 ms have passed on the step clock. The exact total of 5000000 then
    // shows that begin() checks again between short sleeps and goes on as soon as the reader is
    // done.
    if (clock->nanos.load() >= 5000000) program->busy = false;
  };
  toolbox->begin("list", json{});
  EXPECT_EQ(clock->nanos.load(), 5000000);
  clock->onSleep = nullptr;

  clock->nanos = 0;
  // The pipe gets unread bytes again on the next line, so it is the closed state alone that makes
  // the wait zero.
  program->open = false;
  ASSERT_EQ(::write(fds[1], "more", 4), 4);
  toolbox->begin("list", json{});
  EXPECT_EQ(clock->nanos.load(), 0) << "a program that has ended is not waited for";
  // Lets go of the program before its descriptors are closed, so the toolbox does not go on
  // watching a number that may be reused.
  toolbox->hearAfter(nullptr);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// The work folder is the person's home: the file tools treat its secret places as the sandbox
// does, as outside the work folder.
TEST(ToolboxAtHome, FileToolsRefuseTheHiddenPlaces) {
  Scratch home, data;
  home.write(".ssh/id_rsa", "S3CR3T-KEY");
  home.write(".gitconfig", "[credential]\n\thelper = store S3CR3T-TOKEN\n");
  home.write(".local/share/keyrings/login.keyring", "S3CR3T-RING");
  home.write("notes.txt", "S3CR3T-free notes\n");
  util::Env env{{"HOME", home.root().string()}, {"PATH", "/usr/bin:/bin"}};
  // The home is passed as the work folder too, so the secret places lie inside the folder the
  // tools may normally use.
  auto policy = sandbox::Policy::forSession(home.root(), env, data.root(), false);
  // With Sandbox::none no bubblewrap takes part, so the refusals have to come from the file tools
  // themselves.
  auto toolbox = std::make_shared<tools::Toolbox>(policy, Sandbox::none, std::make_shared<FakeHost>(), makeStopFlag(),
                                                  std::make_shared<util::Env>(env), nullptr, nullptr, nullptr, false,
                                                  std::nullopt);
  struct Case {
    std::string tool;
    json input;
    std::string path;
  };
  // The path is repeated in the answer exactly as given, even when it winds through "..", while
  // the decision follows where it leads. Writing a file that does not exist yet is refused like
  // reading one that does.
  const Case refused[] = {
      {"read", {{"path", ".ssh/id_rsa"}}, ".ssh/id_rsa"},
      {"read",
       {{"path", home.root().string() + "/.ssh/../.ssh/id_rsa"}},
       home.root().string() + "/.ssh/../.ssh/id_rsa"},
      {"read", {{"path", ".gitconfig"}}, ".gitconfig"},
      {"list", {{"path", ".ssh"}}, ".ssh"},
      {"list", {{"path", ".local/share/keyrings"}}, ".local/share/keyrings"},
      {"search", {{"pattern", "S3CR3T"}, {"path", ".ssh"}}, ".ssh"},
      {"write", {{"path", ".ssh/authorized_keys"}, {"content", "planted"}}, ".ssh/authorized_keys"},
      {"edit", {{"path", ".gitconfig"}, {"old", "store"}, {"new", "cache"}}, ".gitconfig"},
  };
  for (const auto& c : refused) {
    auto out = toolbox->call(c.tool, c.input);
    EXPECT_TRUE(out.failed) << c.tool << " " << c.input.dump();
    EXPECT_EQ(out.text, c.path + " is outside the work folder") << c.tool << " " << c.input.dump();
  }
  // The disk is checked too, as a tool could report failure after having made its change.
  EXPECT_FALSE(std::filesystem::exists(home / ".ssh/authorized_keys"));
  EXPECT_EQ(home.read(".gitconfig").find("cache"), std::string::npos);
  // The rest of the folder is the agent's; a search of it passes the hidden places by.
  EXPECT_EQ(toolbox->call("read", {{"path", "notes.txt"}}).failed, false);
  // notes.txt holds the marker as well, so finding it proves that the search really ran; otherwise
  // the three checks for absent secrets would pass on an empty result.
  auto found = toolbox->call("search", {{"pattern", "S3CR3T"}});
  EXPECT_FALSE(found.failed) << found.text;
  EXPECT_NE(found.text.find("notes.txt"), std::string::npos) << found.text;
  EXPECT_EQ(found.text.find("S3CR3T-KEY"), std::string::npos) << found.text;
  EXPECT_EQ(found.text.find("S3CR3T-TOKEN"), std::string::npos) << found.text;
  EXPECT_EQ(found.text.find("S3CR3T-RING"), std::string::npos) << found.text;
}

}  // namespace
}  // namespace ostrel
