// tandry-probe realtime against the fake realtime server over TLS: joins, broadcasts, the shared
// state, a dropped connection joined again, and a refused authority.

#include "ProbeRun.hpp"
#include "support/RealtimeServer.hpp"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using Tandry::Testing::RealtimeServer;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::size_t joinsReceived(RealtimeServer& server) {
  std::size_t joins = 0;
  const auto received = server.command({{"cmd", "received"}});
  for (auto& text : received["frames"])
    joins += json::parse(text.get<std::string>())[3] == "phx_join";
  return joins;
}

// Waits in real time until `done`, for at most `seconds`.
template <class F>
bool waitFor(F done, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// A client document in a folder of its own, which also holds the probes' debug consoles: probes
// of other tests that run meanwhile keep theirs elsewhere. The folder goes with the test.
struct ClientFolder {
  std::string folder;
  std::string document;
  std::optional<ProbeRun::OwnDataFolder> data;
  explicit ClientFolder(const RealtimeServer& server) {
    char made[] = "/tmp/tandry-probe-realtime-XXXXXX";
    if (!mkdtemp(made)) return;
    folder = made;
    data.emplace(folder);
    document = folder + "/client.json";
    ProbeRun::writeClientDocument(document, "https://localhost:" + std::to_string(server.port));
  }
  ~ClientFolder() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
  ClientFolder(const ClientFolder&) = delete;
  ClientFolder& operator=(const ClientFolder&) = delete;
};

}  // namespace

TEST(TandryProbeRealtime, JoinsHearsKeepsTheStateAndJoinsAgainAfterADrop) {
  RealtimeServer server;
  if (!server.problem.empty()) GTEST_SKIP() << server.problem;
  const ClientFolder client(server);
  const std::string& document = client.document;
  auto run = std::async(std::launch::async, [&] {
    return ProbeRun::probe("realtime " + document + " room --for 6 --event hello --ca " + server.caFile());
  });
  ASSERT_TRUE(waitFor([&] { return joinsReceived(server) == 1; }, 5));
  auto frame = [](const std::string& event, const json& payload) {
    return json::array({nullptr, nullptr, "realtime:room", event, payload});
  };
  server.command({{"cmd", "send"},
                  {"frames", json::array({frame("broadcast", {{"event", "hello"}, {"seq", 3}, {"payload", {{"n", 1}}}}),
                                          frame("broadcast", {{"event", "other"}, {"payload", {{"n", 2}}}}),
                                          frame("state_snapshot", {{"seq", 1}, {"entries", {{"a", {{"v", 1}}}}}}),
                                          frame("state_diff", {{"from_seq", 1},
                                                               {"seq", 2},
                                                               {"set", {{"b", {{"v", "x"}, {"life", "ephemeral"}}}}}})})}});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  server.command({{"cmd", "drop"}});
  ASSERT_TRUE(waitFor([&] { return joinsReceived(server) == 2; }, 5));
  auto [printed, status] = run.get();
  EXPECT_EQ(status, 0) << printed;
  auto lines = linesOf(printed);
  EXPECT_THAT(lines, ::testing::IsSupersetOf({
                         "realtime status connecting",
                         "realtime status connected",
                         "realtime broadcast hello {\"n\":1}",
                         "realtime state {\"a\":{\"life\":\"durable\",\"v\":1}}",
                         "realtime state {\"a\":{\"life\":\"durable\",\"v\":1},\"b\":{\"life\":\"ephemeral\",\"v\":\"x\"}}",
                         "realtime status reconnecting",
                         "realtime status disconnected",
                     }))
      << printed;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "realtime joined room"), 2) << printed;
  EXPECT_THAT(printed, Not(HasSubstr("other")));
  // The order of one connection's happenings: connected, joined, the broadcast; then the drop.
  auto at = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
  EXPECT_LT(at("realtime status connected"), at("realtime joined room"));
  EXPECT_LT(at("realtime joined room"), at("realtime broadcast hello {\"n\":1}"));
  EXPECT_LT(at("realtime broadcast hello {\"n\":1}"), at("realtime status reconnecting"));
  // The rejoin resumed after the broadcast's position, and the probe left at the end.
  std::vector<json> joins;
  bool left = false;
  const auto received = server.command({{"cmd", "received"}});
  for (auto& text : received["frames"]) {
    auto sent = json::parse(text.get<std::string>());
    if (sent[3] == "phx_join") joins.push_back(sent);
    left |= sent[3] == "phx_leave";
  }
  ASSERT_EQ(joins.size(), 2u);
  EXPECT_EQ(joins[1][4]["config"]["log"]["after"], 3);
  EXPECT_TRUE(left);
}

// A channel the server closes is joined again by the socket after its back-off (0.8 to 1.2 s),
// not by the probe at once.
TEST(TandryProbeRealtime, AChannelTheServerClosesIsJoinedAgainAfterTheSocketsBackOff) {
  RealtimeServer server;
  if (!server.problem.empty()) GTEST_SKIP() << server.problem;
  const ClientFolder client(server);
  const std::string& document = client.document;
  auto run = std::async(std::launch::async, [&] {
    return ProbeRun::probe("realtime " + document + " room --for 5 --ca " + server.caFile());
  });
  ASSERT_TRUE(waitFor([&] { return joinsReceived(server) == 1; }, 4));
  // Measured from before the close is sent, so the socket's wait is at most this.
  const auto closed = std::chrono::steady_clock::now();
  server.command({{"cmd", "send"}, {"frames", json::array({json::array({nullptr, nullptr, "realtime:room", "phx_close", json::object()})})}});
  ASSERT_TRUE(waitFor([&] { return joinsReceived(server) == 2; }, 4));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
  EXPECT_GE(waited, 0.75) << "joined again without the socket's back-off";
  auto [printed, status] = run.get();
  EXPECT_EQ(status, 0) << printed;
  auto lines = linesOf(printed);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "realtime joined room"), 2) << printed;
}

TEST(TandryProbeRealtime, RefusedJoinsAndAnUntrustedAuthority) {
  RealtimeServer server;
  if (!server.problem.empty()) GTEST_SKIP() << server.problem;
  const ClientFolder client(server);
  const std::string& document = client.document;
  // Without the test authority the socket never opens and says why.
  auto [untrusted, status] = ProbeRun::probe("realtime " + document + " room --for 2");
  EXPECT_EQ(status, 0) << untrusted;
  EXPECT_THAT(untrusted, HasSubstr("realtime error network_error: "));
  EXPECT_THAT(untrusted, HasSubstr("an authority this computer does not trust"));
  EXPECT_THAT(untrusted, Not(HasSubstr("realtime joined")));
  EXPECT_EQ(joinsReceived(server), 0u);

  server.command({{"cmd", "script"}, {"refuse", {{"realtime:room", {{"reason", "forbidden"}}}}}});
  auto [refused, refusedStatus] =
      ProbeRun::probe("realtime " + document + " room --for 2 --ca " + server.caFile());
  EXPECT_EQ(refusedStatus, 0) << refused;
  EXPECT_THAT(linesOf(refused), ::testing::Contains("realtime refused {\"reason\":\"forbidden\"}")) << refused;
  EXPECT_THAT(refused, Not(HasSubstr("realtime joined")));

  auto [unmade, unmadeStatus] = ProbeRun::probe("realtime /nonexistent/client.json room --for 1");
  EXPECT_EQ(unmadeStatus, 1) << unmade;
}
