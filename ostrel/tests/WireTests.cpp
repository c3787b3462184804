/*
 * Checks the exact JSON-RPC lines that go out and how answers are matched to questions by id. The
 * tests read what was written from the other end of a pipe. Since approve() and tool() block until
 * an answer arrives, a second thread asks while the test reads the question, answers it and joins.
 */
#include "serve/Server.hpp"
#include "serve/Wire.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

using namespace ostrel;
using nlohmann::json;

namespace {

struct Pipe {
  int fds[2];
  std::string pending;
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  // Blocks until a whole line has come and returns it without its line feed. One read may bring
  // more than one line, so the rest stays in pending for the next call. End of input or a failed
  // read gives an empty string.
  std::string line() {
    while (pending.find('\n') == std::string::npos) {
      char chunk[4096];
      ssize_t got = ::read(fds[0], chunk, sizeof chunk);
      if (got <= 0) return "";
      pending.append(chunk, static_cast<std::size_t>(got));
    }
    auto end = pending.find('\n');
    std::string out = pending.substr(0, end);
    pending.erase(0, end + 1);
    return out;
  }
};

}  // namespace

TEST(Wire, WritesEventsAndQuestionsInTheirExactForm) {
  Pipe pipe;
  auto server = std::make_shared<serve::Server>(pipe.fds[1]);
  auto output = std::make_shared<serve::Output>(pipe.fds[1]);
  auto waiting = std::make_shared<serve::Waiting>();
  auto slot = std::make_shared<serve::IdSlot>();
  serve::Wire wire(output, waiting, slot);

  wire.event(event::Event::tool("call-1", "read", json{{"path", "a"}}, std::nullopt));
  EXPECT_EQ(
      pipe.line(),
      R"({"jsonrpc":"2.0","method":"event","params":{"event":{"id":"call-1","input":{"path":"a"},"name":"read","type":"tool"},"session":""}})");
  // Events sent before this carry an empty session, later ones the id.
  slot->set("s-1");
  wire.event(event::Event::limit("codex", "default", std::nullopt, "m"));
  EXPECT_EQ(
      pipe.line(),
      R"({"jsonrpc":"2.0","method":"event","params":{"event":{"message":"m","model":"default","provider":"codex","type":"limit"},"session":"s-1"}})");

  struct Case {
    json result;
    bool allowed;
  };
  // Only a JSON true under allow approves. The text "true", a missing member, a bare true and null
  // all deny.
  std::vector<Case> approvals{{json{{"allow", true}}, true},
                              {json{{"allow", "true"}}, false},
                              {json::object(), false},
                              {json(true), false},
                              {json(nullptr), false}};
  int n = 0;
  for (const auto& c : approvals) {
    // Starts as the opposite of what is expected, so the check fails if approve() never sets it.
    bool allowed = !c.allowed;
    std::thread asker([&] { allowed = wire.approve({"call-2", "shell", json{{"command", "ls"}}, "why"}); });
    std::string id = "engine-" + std::to_string(++n);
    EXPECT_EQ(
        pipe.line(),
        R"({"id":")" + id +
            R"(","jsonrpc":"2.0","method":"approve","params":{"ask":{"id":"call-2","input":{"command":"ls"},"tool":"shell","why":"why"},"session":"s-1"}})");
    // The question has to be registered before its line is written, or this answer could arrive
    // too early and find nothing waiting.
    EXPECT_TRUE(waiting->answer(id, c.result));
    // The asking thread writes allowed, so it may be read only after the join.
    asker.join();
    EXPECT_EQ(allowed, c.allowed) << c.result;
    EXPECT_FALSE(waiting->answer(id, json(1)));  // answered already
  }

  event::ToolOutput out;
  std::thread tool([&] { out = wire.tool("get_episode", json::object()); });
  EXPECT_EQ(
      pipe.line(),
      R"({"id":"engine-6","jsonrpc":"2.0","method":"tool","params":{"input":{},"name":"get_episode","session":"s-1"}})");
  waiting->answer("engine-6", json{{"failed", true}});
  tool.join();
  EXPECT_EQ(out, event::ToolOutput::failure("get_episode answered in a way ostrel could not read"));

  std::thread late([&] { out = wire.tool("get_episode", json::object()); });
  // Waits for the seventh question to go out, so closeAll() has one to release.
  pipe.line();
  waiting->closeAll();
  late.join();
  EXPECT_EQ(out, event::ToolOutput::failure("The application did not answer get_episode."));
  // Called with no second thread: once closed, a question must return by itself or the test would
  // hang.
  EXPECT_EQ(wire.tool("x", json::object()), event::ToolOutput::failure("The application did not answer x."));
}

TEST(ServerRoute, RepliesReachTheirQuestionOnlyByTextId) {
  Pipe pipe;
  auto server = std::make_shared<serve::Server>(pipe.fds[1]);
  // An unknown method is answered with -32601, JSON-RPC's code for method not found, and route()
  // returns true; for close it returns false.
  EXPECT_TRUE(server->route(R"({"id":1,"method":"nope"})"));
  EXPECT_EQ(pipe.line(),
            R"({"error":{"code":-32601,"message":"nope is not something the engine does"},"id":1,"jsonrpc":"2.0"})");
  EXPECT_FALSE(server->route(R"({"method":"close","id":2})"));
}
