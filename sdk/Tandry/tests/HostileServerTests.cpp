// The transport against a server that misbehaves on purpose (tests/backend/hostile_server.py):
// bodies that never end, answers too large, a drip, silence, answers cut off, bad certificates.
#include "Tandry/Console/ConsoleExchangeAdapter.hpp"
#include "Tandry/HTTP/HTTPTransport.hpp"
#include "Tandry/HTTP/RetryingTransport.hpp"
#include "support/RunTask.hpp"
#include "support/ScriptProcess.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace Tandry;
using Runtime::Task;
using Tandry::Testing::runTask;
using Tandry::Testing::ScriptProcess;
using Tandry::Testing::startScript;

namespace {

// The hostile server for one test, in a private temporary folder.
class HostileServer {
 public:
  enum Port { good, expired, notYetValid, wrongHost, unknownAuthority };

  HostileServer() {
    signal(SIGPIPE, SIG_IGN);
    char folder[] = "/tmp/tandry-hostile-XXXXXX";
    if (!mkdtemp(folder)) return;
    folder_ = folder;
    ScriptProcess process;
    const std::string problem = startScript({"python3", TANDRY_HOSTILE_SERVER, "--dir", folder_}, process);
    child_ = process.child;
    to_ = process.to;
    from_ = process.from;
    if (!problem.empty()) return;
    std::string word;
    std::istringstream ready(line());
    ready >> word;
    if (word != "READY") return;
    for (auto& port : ports_) ready >> port;
  }
  ~HostileServer() {
    if (to_) std::fclose(to_);
    if (child_ > 0) {
      kill(child_, SIGTERM);
      waitpid(child_, nullptr, 0);
    }
    if (from_) std::fclose(from_);
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  bool started() const { return ports_[good] != 0; }
  std::string base(Port port, const std::string& host = "127.0.0.1") const {
    return "https://" + host + ":" + std::to_string(ports_[port]);
  }
  std::string caFile() const { return folder_ + "/ca.pem"; }
  // Body bytes the server wrote for the last request of the path; requests of the path.
  long long sent(const std::string& path) { return ask("sent " + path); }
  long long count(const std::string& path) { return ask("count " + path); }
  // When the server had written the first 64 KiB of the last answer of the path, and when it saw
  // that answer's connection closed by the client; nothing until then.
  std::optional<std::chrono::steady_clock::time_point> wrote(const std::string& path) { return instant("wrote " + path); }
  std::optional<std::chrono::steady_clock::time_point> gone(const std::string& path) { return instant("gone " + path); }

 private:
  std::string line() {
    char* text = nullptr;
    size_t size = 0;
    std::string got = getline(&text, &size, from_) > 0 ? std::string(text) : std::string();
    std::free(text);
    return got;
  }
  long long ask(const std::string& command) {
    std::fprintf(to_, "%s\n", command.c_str());
    std::fflush(to_);
    return std::atoll(line().c_str());
  }
  // The server reads the same monotonic clock as steady_clock (CLOCK_MONOTONIC).
  std::optional<std::chrono::steady_clock::time_point> instant(const std::string& command) {
    std::fprintf(to_, "%s\n", command.c_str());
    std::fflush(to_);
    const double seconds = std::atof(line().c_str());
    if (seconds < 0) return std::nullopt;
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
  }

  std::string folder_;
  pid_t child_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
  int ports_[5] = {};
};

// Resident memory in bytes: now, and the peak since the last reset.
long long memoryField(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long long kilobytes = 0;
  std::string unit;
  while (status >> key) {
    if (key == name + ":") {
      status >> kilobytes >> unit;
      return kilobytes * 1024;
    }
    std::getline(status, unit);
  }
  return 0;
}
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

class HostileServerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!server.started()) GTEST_SKIP() << "the hostile server did not start (python3 and openssl are needed)";
  }

  std::shared_ptr<HTTPTransport> transport(std::chrono::milliseconds timeout = std::chrono::seconds(20),
                                           HostileServer::Port port = HostileServer::good,
                                           const std::string& host = "127.0.0.1") {
    auto session = HTTPSession::make({timeout, server.caFile()});
    auto made = std::make_shared<HTTPTransport>(*URL::parse(server.base(port, host)), Credentials::publishable("pk"),
                                                false, nullptr, nullptr, nullptr, nullptr, session);
    return made;
  }
  static TandryCall call(const std::string& op, const std::string& path, bool raw = false) {
    return TandryCall(op, "GET", path, {{"ApiKeyAuth"}}, {{200, raw ? TandryAnswerKind::raw : TandryAnswerKind::json}},
                      false);
  }
  // Whether the server saw the last connection of the path closed: it notices the close as soon as
  // it next reads or writes, so it is given a while.
  bool closed(const std::string& path) {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);;) {
      if (server.gone(path)) return true;
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  static std::expected<TandryReply, TandryError> send(TandryTransport& t, const TandryCall& c) {
    std::optional<std::expected<TandryReply, TandryError>> result;
    runTask([&]() -> Task<void> { result = co_await t.send(c); });
    return std::move(*result);
  }

  HostileServer server;
};

class Ends final : public NetworkExchangeSink {
 public:
  long long currentEpoch() override { return 1; }
  void started(const NetworkExchangeStart&) override {}
  void ended(const NetworkExchangeEnd& end) override { ends.push_back(end); }
  std::vector<NetworkExchangeEnd> ends;
};

TEST_F(HostileServerTest, AnErrorBodyIsReadTo64KiBAndItsConnectionClosed) {
  for (std::string path : {"/huge-error", "/endless-error"}) {
    auto t = transport();
    auto sink = std::make_shared<Ends>();
    t->exchanges = sink;
    resetPeakMemory();
    const long long before = memoryField("VmRSS");
    auto reply = send(*t, call("Get", path));
    const long long grew = memoryField("VmHWM") - before;
    ASSERT_FALSE(reply) << path;
    EXPECT_EQ(reply.error().code, "http_500") << path;
    EXPECT_EQ(reply.error().message, "Get: 500 internal server error") << path;
    ASSERT_TRUE(reply.error().body && reply.error().body->stringValue()) << path;
    EXPECT_EQ(reply.error().body->stringValue()->size(), 65536u) << path;
    ASSERT_EQ(sink->ends.size(), 1u);
    EXPECT_EQ(sink->ends[0].body->size(), 65536u) << "what was read is what is recorded";
    EXPECT_LT(grew, 50ll << 20) << path;
    // Kernel buffers take some of what the server wrote; a drained body would be all of it.
    EXPECT_LT(server.sent(path), 8ll << 20) << path << ": the body was drained";
  }
}

// An error answer whose body never ends, whether it keeps coming or stops after its first 64 KiB
// with the connection held open: once those 64 KiB are in, the call ends with the error they make
// and the connection is closed, whatever the caller's time limit and however many sends it allows.
TEST_F(HostileServerTest, AnErrorBodyThatNeverEndsEndsTheCallOnceItsFirst64KiBCame) {
  for (std::string path : {"/endless-error", "/stalled-error"}) {
    for (bool callerLimit : {false, true}) {
      for (RetryPolicy policy : {RetryPolicy::once(), RetryPolicy::standard()}) {
        const std::string which = path + (callerLimit ? ", with" : ", without") + " a caller's time limit, " +
                                  std::to_string(policy.attempts) + " attempts";
        // Neither the session's time-out nor the caller's limit may be what ends the call.
        RetryingTransport t(transport(std::chrono::seconds(60)), policy,
                            RetryingTransport::sleepOn(Runtime::systemClock()));
        auto asked = call("Get", path);
        if (callerLimit) asked.setDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(30));
        const long long before = server.count(path);
        auto reply = send(t, asked);
        const auto ended = std::chrono::steady_clock::now();
        ASSERT_FALSE(reply) << which;
        EXPECT_EQ(reply.error().status, 500) << which;
        EXPECT_EQ(reply.error().code, "http_500") << which;
        EXPECT_EQ(reply.error().message, "Get: 500 internal server error") << which;
        ASSERT_TRUE(reply.error().body && reply.error().body->stringValue()) << which;
        EXPECT_EQ(*reply.error().body->stringValue(), std::string(65536, 'x')) << which;
        const auto wrote = server.wrote(path);
        ASSERT_TRUE(wrote) << which;
        EXPECT_LT(ended - *wrote, std::chrono::seconds(1)) << which;
        EXPECT_EQ(server.count(path), before + 1) << which << ": a 500 is not sent again";
        EXPECT_TRUE(closed(path)) << which << ": the connection was kept open";
      }
    }
  }
  // A stream refused that way ends the same way.
  for (std::string path : {"/endless-error", "/stalled-error"}) {
    auto t = transport(std::chrono::seconds(60));
    std::optional<TandryError> refused;
    runTask([&]() -> Task<void> {
      auto opened = co_await t->stream(call("Events", path));
      if (!opened) refused = opened.error();
    });
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->code, "http_500") << path;
    ASSERT_TRUE(refused->body && refused->body->stringValue()) << path;
    EXPECT_EQ(refused->body->stringValue()->size(), 65536u) << path;
    const auto wrote = server.wrote(path);
    ASSERT_TRUE(wrote) << path;
    EXPECT_LT(ended - *wrote, std::chrono::seconds(1)) << path;
    EXPECT_TRUE(closed(path)) << path << ": the stream's connection was kept open";
  }
}

TEST_F(HostileServerTest, ASuccessBodyPastTheCallsLimitFailsInTheSDKsWords) {
  struct Case {
    std::string path;
    std::optional<std::size_t> limit;
    bool raw;
    std::string message;
    long long memory;  // what reading it may cost at most
  };
  const std::vector<Case> cases{
      // Its length says it is longer than the limit: nothing of it is read.
      {"/huge", std::nullopt, false,
       "GetHuge: the answer is larger than 64 MiB, the most this call reads; the request may have taken effect",
       16ll << 20},
      // No length: the body is read to the limit, in place, so it costs the limit's bytes once.
      {"/endless", std::size_t{40} << 20, true,
       "GetHuge: the answer is larger than 40 MiB, the most this call reads; the request may have taken effect",
       (40ll << 20) + (12ll << 20)},
  };
  for (const auto& c : cases) {
    auto t = transport();
    auto asked = call("GetHuge", c.path, c.raw);
    asked.setBodyLimit(c.limit);
    resetPeakMemory();
    const long long before = memoryField("VmRSS");
    auto reply = send(*t, asked);
    const long long grew = memoryField("VmHWM") - before;
    ASSERT_FALSE(reply) << c.path;
    EXPECT_EQ(reply.error().code, "answer_too_large");
    EXPECT_EQ(reply.error().status, 0);
    EXPECT_EQ(reply.error().message, c.message);
    EXPECT_LT(grew, c.memory) << c.path;
    EXPECT_LT(server.sent(c.path), static_cast<long long>(asked.bodyLimit()) + (16ll << 20)) << c.path;
  }
  EXPECT_EQ(call("Json", "/x").bodyLimit(), TandryCall::jsonBodyLimit);
  EXPECT_EQ(call("Raw", "/x", true).bodyLimit(), TandryCall::rawBodyLimit);
}

// A large answer the call may read (a raw 300 MB body) costs its bytes once, also while the
// console records the exchange: the record is lent the body, and the console, which keeps no
// body that large, notes its size without copying it to where records are made.
TEST_F(HostileServerTest, ALargeAnswerRecordedByTheConsoleIsHeldOnce) {
  std::vector<ConsoleEvent> events;
  ConsoleExchangeAdapter::Hooks hooks;
  hooks.isRecording = [] { return true; };
  hooks.currentEpoch = [] { return 1ll; };
  hooks.deliver = [&](const ConsoleEvent& event, long long) { events.push_back(event); };
  auto t = transport(std::chrono::seconds(60));
  t->exchanges = std::make_shared<ConsoleExchangeAdapter>(ConsoleStorageLimits{}, "app", std::nullopt, hooks);
  resetPeakMemory();
  const long long before = memoryField("VmRSS");
  auto reply = send(*t, call("GetHuge", "/huge", true));
  const long long grew = memoryField("VmHWM") - before;
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(reply->data.size(), 300'000'000u);
  EXPECT_LT(grew, 300ll * 1000 * 1000 + (100ll << 20)) << "the body was copied";
  ASSERT_EQ(events.size(), 2u);
  ASSERT_TRUE(events[1].record && events[1].record->responseBody);
  EXPECT_EQ(events[1].record->responseBody->size, 300'000'000);
  EXPECT_TRUE(events[1].record->responseBody->truncated);
  EXPECT_FALSE(events[1].record->responseBody->inlineBytes.value_or("").size());
}

TEST_F(HostileServerTest, ADripEndsAtTheCallsTimeLimit) {
  auto t = transport(std::chrono::milliseconds(1000));
  const auto started = std::chrono::steady_clock::now();
  auto reply = send(*t, call("Drip", "/drip"));
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().code, "network_error");
  const std::string& message = reply.error().message;
  EXPECT_TRUE(message.starts_with("Drip: the answer did not finish within 1 second (after ")) << message;
  EXPECT_TRUE(message.ends_with(" bytes); the request may have taken effect")) << message;
  EXPECT_LT(took, std::chrono::seconds(10)) << "one byte every 0.2 s never lets the idle time-out pass";
}

TEST_F(HostileServerTest, ASilentServerIsReportedOnceWithinOneBudget) {
  auto http = transport(std::chrono::milliseconds(1000));
  RetryingTransport retrying(http, RetryPolicy::standard(), RetryingTransport::sleepOn(Runtime::systemClock()),
                             Runtime::systemRandom(), std::chrono::milliseconds(1000));
  const auto started = std::chrono::steady_clock::now();
  auto reply = send(retrying, call("Silent", "/silent"));
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().message,
            "Silent: 127.0.0.1 did not answer within 1 second; the request may have taken effect");
  EXPECT_EQ(server.count("/silent"), 1) << "no time was left for another send";
  EXPECT_LT(took, std::chrono::seconds(3));
}

TEST_F(HostileServerTest, AnAnswerCutOffAfterTheRequestWentOutMayHaveTakenEffect) {
  for (std::string path : {"/cut", "/reset"}) {
    auto t = transport();
    auto reply = send(*t, call("Cut", path));
    ASSERT_FALSE(reply) << path;
    EXPECT_EQ(reply.error().code, "network_error");
    const std::string& message = reply.error().message;
    EXPECT_TRUE(message.starts_with("Cut: the answer was cut off after ")) << message;
    EXPECT_TRUE(message.ends_with(" bytes; the request may have taken effect")) << message;
    const long long bytes = std::atoll(message.c_str() + std::string("Cut: the answer was cut off after ").size());
    EXPECT_GE(bytes, 100) << message;
    EXPECT_EQ(reply.error().description().find("Cut: 0 network_error: Cut:"), std::string::npos)
        << "the operation is named once";
  }
}

TEST_F(HostileServerTest, AStreamCutWithoutCloseNotifyEndsWithTheSDKsError) {
  auto t = transport();
  std::vector<std::string> lines;
  std::optional<TandryError> ended;
  bool other = false;
  runTask([&]() -> Task<void> {
    auto opened = co_await t->stream(call("Events", "/stream-cut"));
    if (!opened) co_return;
    try {
      while (auto batch = co_await opened->next()) lines.insert(lines.end(), batch->begin(), batch->end());
    } catch (const TandryError& error) {
      ended = error;
    } catch (...) {
      other = true;
    }
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"data: {\"n\":1}\n", "\n", "data: {\"n\":2}\n", "\n"}));
  EXPECT_FALSE(other);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->code, "network_error");
  EXPECT_TRUE(ended->message.starts_with("Events: the answer was cut off after ")) << ended->message;
  EXPECT_TRUE(ended->message.ends_with("; the request may have taken effect")) << ended->message;
}

TEST_F(HostileServerTest, ARefusedCertificateSaysWhichCheckFailed) {
  struct Case {
    HostileServer::Port port;
    std::string why;
  };
  const std::vector<Case> cases{
      {HostileServer::expired, "its certificate has expired"},
      {HostileServer::notYetValid, "its certificate is not valid yet"},
      {HostileServer::wrongHost, "its certificate is for another host"},
      {HostileServer::unknownAuthority, "its certificate is signed by an authority this computer does not trust"},
  };
  for (const auto& c : cases) {
    auto t = transport(std::chrono::seconds(5), c.port, "localhost");
    auto reply = send(*t, call("Get", "/ok"));
    ASSERT_FALSE(reply) << c.why;
    EXPECT_EQ(reply.error().code, "network_error");
    EXPECT_EQ(reply.error().message, "Get: the request did not reach localhost: " + c.why);
  }
  auto sound = transport(std::chrono::seconds(5), HostileServer::good, "localhost");
  EXPECT_TRUE(send(*sound, call("Get", "/ok"))) << "the sound certificate is taken, by name";
  EXPECT_TRUE(send(*transport(), call("Get", "/ok"))) << "and by address";
}

}  // namespace
