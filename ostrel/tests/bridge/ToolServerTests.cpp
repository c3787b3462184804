/*
 * Drives the tool server over its Unix socket, first with a raw client and then through the
 * engine's bridge command run as a child process. The fixture starts a fresh server for each test
 * around one toolbox, whose events land in a recording host. Requests and replies are JSON, one to
 * a line, so a request counts only once its newline is sent. Replies are read in the order they
 * arrive, and several tests depend on that order to show that calls overlap or that nothing was
 * sent.
 */
#include "../tools/FakeHost.hpp"
#include "../tools/Scratch.hpp"
#include "../tools/TreeMaker.hpp"
#include "bridge/ToolServer.hpp"
#include "tools/sandbox/Sandbox.hpp"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the bridge
// child gets the test's own environment.
extern char** environ;

namespace ostrel {
namespace {

using nlohmann::json;
using testing::Scratch;
namespace fs = std::filesystem;

// One client connection to a turn's socket.
struct Client {
  int fd = -1;
  // Bytes received but not yet handed out. One recv may bring several replies or only part of one,
  // so the rest waits here for the next line() call.
  std::string pending;
  explicit Client(const fs::path& socket) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, socket.c_str());
    // A failed connect leaves fd at -1, which a test can check. poll ignores a negative
    // descriptor, so line() then just times out.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~Client() {
    if (fd >= 0) ::close(fd);
  }
  // MSG_NOSIGNAL turns a write to a connection the server has already closed into an error.
  // Without it SIGPIPE would end the whole test program, and the bad-bytes test does send to a
  // server that hangs up.
  void send(const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // The next reply line, or nullopt when none comes within the wait; "closed" at end of stream.
  std::optional<std::string> line(std::chrono::milliseconds wait = std::chrono::milliseconds(3000)) {
    // The deadline is fixed once, so a reply that trickles in piece by piece cannot stretch the
    // wait.
    auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      // Buffered lines go out before the socket is touched, so replies that arrived ahead of a
      // close are still seen before "closed".
      if (auto nl = pending.find('\n'); nl != std::string::npos) {
        std::string out = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        return out;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char buffer[65536];
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      // A receive error counts as closed too, and an unfinished line left in pending is not
      // reported.
      if (n <= 0) return "closed";
      pending.append(buffer, static_cast<std::size_t>(n));
    }
  }
};

// Member order matters: toolbox is built from work and host, so they come first. The server is
// declared last and therefore destroyed first, while the toolbox and the folder still exist.
struct ToolServerTest : ::testing::Test {
  Scratch work;
  std::shared_ptr<testing::FakeHost> host = std::make_shared<testing::FakeHost>();
  // The shell tool runs in bubblewrap where it can run here (not in a chroot, whose root is no
  // mount point), else plainly after the host's approval, as the engine itself runs it.
  std::shared_ptr<tools::Toolbox> toolbox = std::make_shared<tools::Toolbox>(
      sandbox::Policy{work.root(), {}, {}, false}, sandbox::probe(), host, makeStopFlag(),
      std::make_shared<util::Env>(util::Env{{"PATH", "/usr/bin:/bin"}}), nullptr, nullptr, nullptr, false,
      std::nullopt);
  std::unique_ptr<bridge::ToolServer> server;
  void SetUp() override {
    auto started = bridge::ToolServer::start(toolbox);
    // A fatal failure in SetUp keeps the test body from running, so the bodies may use server
    // without a null check.
    ASSERT_TRUE(started) << started.error().message();
    server = std::move(*started);
  }
};

// Replies are compared as text, so the order of the keys is part of what is checked. All cases
// share one connection: a late answer to a request that should get none would turn up as the wrong
// reply to a later case.
TEST_F(ToolServerTest, AnswersTheProtocolWordForWord) {
  Client c(server->socketPath());
  ASSERT_GE(c.fd, 0);
  struct Case {
    std::string request;
    std::optional<std::string> reply;
  };
  // A protocol version given as a string is echoed back, while a missing one or the number 7 gets
  // 2025-06-18. Requests without an id, text that is not JSON, arrays and a method that is not a
  // string get no reply, yet the connection stays usable. An id of any JSON shape comes back
  // unchanged, and a carriage return before the newline is accepted.
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})",
       R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"protocolVersion":"2024-11-05","serverInfo":{"name":"ostrel","version":"0.1.0"}}})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"initialize"})",
       R"({"id":2,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"protocolVersion":"2025-06-18","serverInfo":{"name":"ostrel","version":"0.1.0"}}})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{"protocolVersion":7}})",
       R"({"id":3,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"protocolVersion":"2025-06-18","serverInfo":{"name":"ostrel","version":"0.1.0"}}})"},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", std::nullopt},
      {R"({"jsonrpc":"2.0","method":"ping"})", std::nullopt},
      {"this is not json", std::nullopt},
      {"[1,2]", std::nullopt},
      {R"({"jsonrpc":"2.0","id":9,"method":5})", std::nullopt},
      {R"({"jsonrpc":"2.0","id":"a","method":"resources/list"})",
       R"({"error":{"code":-32601,"message":"Method not found"},"id":"a","jsonrpc":"2.0"})"},
      {"{\"jsonrpc\":\"2.0\",\"id\":{\"k\":[1]},\"method\":\"ping\"}\r",
       R"({"id":{"k":[1]},"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"read","arguments":{"path":"../x"}}})",
       R"({"id":5,"jsonrpc":"2.0","result":{"content":[{"text":"../x is outside the work folder","type":"text"}],"isError":true}})"},
      {R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{}})",
       R"({"id":6,"jsonrpc":"2.0","result":{"content":[{"text":"There is no tool named .","type":"text"}],"isError":true}})"},
  };
  for (const auto& c2 : cases) {
    c.send(c2.request + "\n");
    if (c2.reply) {
      EXPECT_EQ(c.line(), *c2.reply) << c2.request;
    } else {
      // Silence can only be shown by waiting it out: the five cases without a reply cost 5 x 150
      // ms, or 750 ms.
      EXPECT_EQ(c.line(std::chrono::milliseconds(150)), std::nullopt) << c2.request;
    }
  }
}

TEST_F(ToolServerTest, ListsTheToolBoxAndKeepsReadingWhileToolsRun) {
  Client c(server->socketPath());
  c.send(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"
         "\n");
  auto listed = json::parse(*c.line());
  auto specs = toolbox->specs();
  ASSERT_EQ(listed["result"]["tools"].size(), specs.size());
  for (std::size_t i = 0; i < specs.size(); ++i) {
    EXPECT_EQ(listed["result"]["tools"][i]["name"], specs[i].name);
    EXPECT_EQ(listed["result"]["tools"][i]["inputSchema"], specs[i].schema);
  }
  // Both requests travel in one send, so the server has to split them. The ping comes second but
  // is answered first, which fails if the half-second shell call holds up the reader.
  c.send(
      R"({"jsonrpc":"2.0","id":"slow","method":"tools/call","params":{"name":"shell","arguments":{"command":"sleep 0.5; echo done"}}})"
      "\n"
      R"({"jsonrpc":"2.0","id":"quick","method":"ping"})"
      "\n");
  EXPECT_EQ(json::parse(*c.line())["id"], "quick");
  auto slow = json::parse(*c.line());
  EXPECT_EQ(slow["id"], "slow");
  // The exit status is the first line of the text, and the newline that echo prints at the end is
  // not part of it.
  EXPECT_EQ(slow["result"]["content"][0]["text"], "exit 0\ndone");
  EXPECT_EQ(slow["result"]["isError"], false);
}

TEST_F(ToolServerTest, BadBytesCloseTheConnection) {
  struct Case {
    std::string bytes;
  };
  // The first case is sound JSON but for one byte that is not UTF-8. The second is one byte over
  // the limit with no newline, so the server must give up without waiting for the end of the line.
  // The third is the same line, ended.
  const Case cases[] = {
      {"{\"id\":1,\"method\":\"ping\",\"x\":\"\xff\"}\n"},
      {std::string(bridge::longestLine + 1, 'a')},
      {std::string(bridge::longestLine + 1, 'a') + "\n"},
  };
  for (const auto& c2 : cases) {
    // Each case needs a new connection because the last one was closed. That the same server
    // accepts it shows that bad bytes cost one connection and not the server.
    Client c(server->socketPath());
    c.send(c2.bytes);
    EXPECT_EQ(c.line(), "closed") << c2.bytes.size();
  }
}

TEST_F(ToolServerTest, EndingTheServerClosesConnectionsAndRemovesItsFolder) {
  struct stat st {};
  ASSERT_EQ(::stat(server->folder().c_str(), &st), 0);
  // Mode 0700 leaves the folder, and so the socket in it, open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // On Linux sun_path holds 108 bytes including the closing null, so a path may have at most 107.
  EXPECT_LT(server->socketPath().native().size(), 108u);
  EXPECT_TRUE(server->folder().filename().string().starts_with("ostrel-"));
  // Seven characters for "ostrel-" and thirteen for the part that follows.
  EXPECT_EQ(server->folder().filename().string().size(), 7u + 13u);
  auto other = bridge::ToolServer::start(toolbox);
  ASSERT_TRUE(other);
  EXPECT_NE((*other)->folder(), server->folder());

  Client a(server->socketPath()), b(server->socketPath());
  a.send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
         "\n");
  // An answered ping proves that this connection is being served before the server ends; b is left
  // in the middle of a request instead.
  ASSERT_TRUE(a.line());
  b.send("{\"jsonrpc\":\"2.0\",");  // half a line
  // Copied now, because the server that owns it is gone after the reset.
  auto folder = server->folder();
  auto begun = std::chrono::steady_clock::now();
  // Destroying the server has to end both connections by itself: neither client hangs up, and b's
  // line never gets its newline.
  server.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(1));
  EXPECT_EQ(a.line(), "closed");
  EXPECT_EQ(b.line(), "closed");
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(bridge::socketBase("relative"), "/tmp");
  // The path is absolute but 101 characters long, and it is turned down like the relative one. The
  // short absolute path in the next check is used as it is.
  EXPECT_EQ(bridge::socketBase(std::string(100, 'x').insert(0, "/").c_str()), "/tmp");
  EXPECT_EQ(bridge::socketBase(work.root().c_str()), work.root());
}

// The engine's own bridge command, run as the agent programs run it.
struct Bridged {
  // Goes back to -1 once status() has collected the child, so the destructor cannot signal a
  // process number that may since belong to another process.
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
  explicit Bridged(std::vector<std::string> args) {
    int i[2], o[2], e[2];
    // Close-on-exec keeps the parent's ends out of the child. If the child inherited the write end
    // of its own input, it would never see that input end. The copies made by dup2 below do not
    // carry the flag.
    if (::pipe2(i, O_CLOEXEC) || ::pipe2(o, O_CLOEXEC) || ::pipe2(e, O_CLOEXEC)) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, i[0], 0);
    posix_spawn_file_actions_adddup2(&actions, o[1], 1);
    posix_spawn_file_actions_adddup2(&actions, e[1], 2);
    args.insert(args.begin(), OSTREL_BIN);
    // These pointers reach into the strings of args, so args must not change between here and the
    // spawn. That is why the program name is inserted first.
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn(&pid, OSTREL_BIN, &actions, nullptr, argv.data(), environ);
    // The child's ends are closed in the parent next, so that reading out or err meets the end of
    // the stream once the child is gone.
    posix_spawn_file_actions_destroy(&actions);
    ::close(i[0]);
    ::close(o[1]);
    ::close(e[1]);
    in = i[1];
    out = o[0];
    err = e[0];
  }
  // Kills and collects a child that is still running, so a test that stops early leaves no process
  // behind.
  ~Bridged() {
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  void write(const std::string& s) { (void)!::write(in, s.data(), s.size()); }
  // Reads byte by byte so that nothing after the newline is taken and lost between calls. Each
  // byte may take up to 3 seconds. An empty result can mean an empty line, a timeout or the end of
  // the stream.
  std::string readLine(int fd) {
    std::string line;
    char c;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 3000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // The exit status, waiting at most the given time.
  std::optional<int> status(std::chrono::milliseconds wait) {
    auto until = std::chrono::steady_clock::now() + wait;
    // waitpid has no time limit of its own, so the child is polled every 5 ms.
    while (std::chrono::steady_clock::now() < until) {
      int st;
      if (::waitpid(pid, &st, WNOHANG) == pid) {
        pid = -1;
        // A child ended by a signal gives -1, which no exit status from 0 to 255 can equal.
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }
};

TEST_F(ToolServerTest, BridgeRelaysBytesAndEndsWithItsInput) {
  Bridged bridge({"bridge", server->socketPath().string()});
  ASSERT_GT(bridge.pid, 0);
  // The request is sent in two parts with a pause between them, so a bridge or server that took
  // each chunk for a whole message would fail here.
  bridge.write(R"({"jsonrpc":"2.0",)");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  bridge.write(R"("id":7,"method":"ping"})"
               "\n");
  EXPECT_EQ(bridge.readLine(bridge.out), R"({"id":7,"jsonrpc":"2.0","result":{}})");
  bridge.write(
      R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"shell","arguments":{"command":"sleep 5"}}})"
      "\n");
  // Gives the shell call time to start. It sleeps for 5 seconds and the bridge has 2 to exit, so
  // an exit in time cannot come from the call having finished.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::close(bridge.in);
  // Keeps the destructor from closing the same number again, which may by then be another open
  // file.
  bridge.in = -1;
  EXPECT_EQ(bridge.status(std::chrono::milliseconds(2000)), 0) << "closing the input ends the bridge at once";
}

TEST(BridgeCommand, FailsWithTheEnginesSentence) {
  Scratch work;
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The last two sentences end in the system's own error text. The third path has 201 characters,
  // more than a socket address can hold, so it fails for its length and not because it is missing.
  const Case cases[] = {
      {{"bridge"}, "bridge needs the turn's socket"},
      {{"bridge", (work / "nothing").string()}, "the turn's tools could not be reached: No such file or directory"},
      {{"bridge", "/" + std::string(200, 'x')}, "the turn's tools could not be reached: File name too long"},
  };
  for (const auto& c : cases) {
    Bridged bridge(c.args);
    EXPECT_EQ(bridge.readLine(bridge.err), c.error);
    EXPECT_EQ(bridge.status(std::chrono::milliseconds(2000)), 2);
  }
}

TEST_F(ToolServerTest, ARealMcpClientListsAndCallsThroughTheBridge) {
  const std::string folder = OSTREL_TEST_DATA "/bridge/mcp-client";
  if (testing::capture("command -v node").empty() || testing::capture("command -v npm").empty())
    GTEST_SKIP() << "node or npm is not installed";
  // The package is installed only when its folder is absent, so later runs need no network.
  if (!fs::exists(folder + "/node_modules/@modelcontextprotocol/sdk")) {
    testing::capture("cd '" + folder + "' && npm ci --no-audit --no-fund --silent >/dev/null 2>&1");
    if (!fs::exists(folder + "/node_modules/@modelcontextprotocol/sdk"))
      GTEST_SKIP() << "@modelcontextprotocol/sdk could not be installed (npm registry unreachable?)";
  }
  work.write("hello.txt", "hello from the work folder");
  // Error output is merged in, so when the client crashes its message breaks the JSON parse and is
  // printed by the failure below.
  std::string out = testing::capture("cd '" + folder + "' && node client.mjs '" OSTREL_BIN "' '" +
                                     server->socketPath().string() + "' 2>&1");
  json seen;
  try {
    seen = json::parse(out);
  } catch (const std::exception&) {
    FAIL() << out;
  }
  // Braces around pairs that start with a string make a JSON object; the plain list of names in
  // the next check makes an array.
  EXPECT_EQ(seen["server"], (json{{"name", "ostrel"}, {"version", "0.1.0"}}));
  EXPECT_EQ(seen["tools"], (json{"read", "list", "search", "edit", "write", "shell"}));
  // Relies on read being the first tool in specs().
  EXPECT_EQ(seen["readSchema"], toolbox->specs()[0].schema);
  EXPECT_EQ(seen["read"]["content"][0]["text"], "hello from the work folder");
  EXPECT_EQ(seen["read"]["isError"], false);
  EXPECT_EQ(seen["missing"]["isError"], true);
  EXPECT_EQ(seen["slow"], "exit 0\nslow");
  EXPECT_EQ(seen["list"], "hello.txt");
  auto events = host->eventsCopy();
  EXPECT_EQ(events.size(), 8u) << "four calls, each announced and finished";
}

}  // namespace
}  // namespace ostrel
