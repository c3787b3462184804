// The realtime socket over real websockets and TLS against the fake realtime server
// (tests/realtime/realtime_server.py on Debian's python3-websockets): joins, broadcasts,
// reconnects, refused certificates and servers that misbehave.

#include "Tandry/Proof/DPoP.hpp"
#include "Tandry/Realtime/RealtimeSocket.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Text/UUID.hpp"
#include "Tandry/Text/Base64.hpp"

#include "support/FakeRealtime.hpp"
#include "support/RealtimeServer.hpp"
#include "support/RunTask.hpp"
#include "support/VerifyProof.hpp"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <filesystem>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Tandry {
namespace {

using Runtime::Task;
using State = RealtimeStatus::State;
using json = nlohmann::json;
using Testing::Live;
using Testing::RealtimeServer;
using Testing::verified;

#define START_SERVER(server, ...)                     \
  RealtimeServer server(std::vector<std::string>{__VA_ARGS__}); \
  if (!server.problem.empty()) GTEST_SKIP() << server.problem

TEST(RealtimeServer, JoinsHearsBroadcastsAndJoinsAgainAfterADrop) {
  START_SERVER(server);
  server.command({{"cmd", "script"},
                  {"after_join", json::array({json{{"frame", json::array({nullptr, nullptr, "{topic}", "broadcast",
                                                                          {{"event", "hello"},
                                                                           {"seq", 5},
                                                                           {"payload", {{"n", 1}}}}})}}})}});
  Live live(server);
  std::vector<RealtimeSocket::Payload> heard;
  int joins = 0;
  std::optional<std::expected<void, TandryError>> joined;
  live.start([&]() -> Task<void> {
    auto channel = live.socket->channel("lobby");
    co_await channel.onBroadcast("hello", [&](const RealtimeSocket::Payload& p) { heard.push_back(p); });
    co_await channel.onJoined([&] { ++joins; });
    joined = co_await channel.join();
  });
  ASSERT_TRUE(live.until([&] { return heard.size() == 1; })) << (joined && !*joined ? joined->error().message : "");
  EXPECT_EQ(heard[0], (RealtimeSocket::Payload{{"n", JSONValue::number(1)}}));
  auto received = server.command({{"cmd", "received"}});
  ASSERT_EQ(received["connections"].size(), 1u);
  EXPECT_EQ(received["connections"][0]["path"], "/realtime/v1/websocket?vsn=2.0.0");
  EXPECT_EQ(received["connections"][0]["headers"]["x-api-key"], "pk_live_test");
  EXPECT_FALSE(received["connections"][0]["headers"].contains("sec-websocket-extensions"));
  EXPECT_EQ(live.socket->status()->state(), State::connected);

  // Heartbeats keep it open across several intervals.
  live.settle(5);
  EXPECT_EQ(server.command({{"cmd", "received"}})["connections"].size(), 1u);

  server.command({{"cmd", "drop"}});
  ASSERT_TRUE(live.until([&] { return joins == 2 && heard.size() == 2; }));
  received = server.command({{"cmd", "received"}});
  EXPECT_EQ(received["connections"].size(), 2u);
  // The rejoin resumes after the last broadcast's position.
  std::vector<json> joinsSent;
  for (auto& text : received["frames"]) {
    auto frame = json::parse(text.get<std::string>());
    if (frame[3] == "phx_join") joinsSent.push_back(frame);
  }
  ASSERT_EQ(joinsSent.size(), 2u);
  EXPECT_EQ(joinsSent[1][4]["config"]["log"]["after"], 5);
  EXPECT_EQ(live.socket->status()->state(), State::connected);
}

// A token bound to the device key goes as the key with a proof of the device's own signing key,
// which the server can check; an unbound one goes in the join, beside the publishable key.
TEST(RealtimeServer, ABoundTokenOpensWithAProofTheServerCanCheck) {
  START_SERVER(server);
  auto minted = DPoP::mintSoftwareKey();
  ASSERT_TRUE(minted) << minted.error();
  const DPoP::SigningKey key = minted->key;
  const auto tokenOf = [](bool bound) {
    nlohmann::json payload = {{"sub", "user-1"}, {"exp", 4000000000}};
    if (bound) payload["cnf"] = {{"jkt", "thumbprint"}};
    return base64URLEncoded(R"({"alg":"ES256"})") + "." + base64URLEncoded(payload.dump()) + ".c2ln";
  };
  for (const bool bound : {true, false}) {
    SCOPED_TRACE(bound ? "bound" : "unbound");
    server.command({{"cmd", "reset"}});
    const std::string token = tokenOf(bound);
    Live live(server, "localhost", true, 2, [&](RealtimeSocket::Settings& settings) {
      settings.accessToken = [token]() -> Task<std::expected<std::optional<std::string>, TandryError>> {
        co_return std::optional<std::string>(token);
      };
      settings.sessionProof = [key](std::string method, URL url,
                                    std::string accessToken) -> Task<std::expected<std::optional<std::string>, TandryError>> {
        auto made = DPoP::proof(key, method, url.absoluteString(), accessToken, std::nullopt,
                                Runtime::systemClock()->wallNow(),
                                UUID::random().text());
        if (!made) co_return std::unexpected(TandryError{"dpop", 0, "dpop_failed", made.error(), {}, {}, {}});
        co_return std::optional<std::string>(*made);
      };
    });
    bool joined = false;
    live.start([&]() -> Task<void> {
      co_await live.socket->channel("lobby").onJoined([&] { joined = true; });
      co_await live.socket->channel("lobby").want();
    });
    ASSERT_TRUE(live.until([&] { return joined; }));
    auto received = server.command({{"cmd", "received"}});
    ASSERT_EQ(received["connections"].size(), 1u);
    const auto& headers = received["connections"][0]["headers"];
    EXPECT_EQ(headers["x-api-key"], bound ? token : std::string("pk_live_test"));
    ASSERT_EQ(headers.contains("dpop"), bound);
    if (bound) {
      const std::string verdict = verified(headers["dpop"].get<std::string>(), "GET",
                                           "https://localhost:" + std::to_string(server.port) + "/realtime/v1/websocket",
                                           token);
      if (verdict.empty()) GTEST_SKIP() << "python3's cryptography is needed to check the proof";
      EXPECT_EQ(verdict, "ok");
    }
    // The join carries the token either way.
    bool tokenInJoin = false;
    for (auto& text : received["frames"]) {
      auto frame = nlohmann::json::parse(text.get<std::string>());
      if (frame[3] == "phx_join") tokenInJoin = frame[4].value("access_token", "") == token;
    }
    EXPECT_TRUE(tokenInJoin);
  }
}

TEST(RealtimeServer, UntrustedCertificatesAndWrongHostsAreRefusedAndNeverJoined) {
  START_SERVER(trusted);
  START_SERVER(wrongHost, "--names", "elsewhere.example");
  struct Case {
    const char* what;
    RealtimeServer& server;
    bool trust;
  };
  for (auto c : {Case{"untrusted authority", trusted, false}, Case{"wrong host name", wrongHost, true}}) {
    SCOPED_TRACE(c.what);
    Live live(c.server, "localhost", c.trust);
    bool joined = false;
    live.start([&]() -> Task<void> {
      co_await live.socket->channel("lobby").onJoined([&] { joined = true; });
      co_await live.socket->channel("lobby").want();
    });
    live.settle(1.5);
    EXPECT_FALSE(joined);
    EXPECT_EQ(live.socket->status()->state(), State::reconnecting);
    EXPECT_TRUE(c.server.command({{"cmd", "received"}})["connections"].empty());
    EXPECT_TRUE(live.frames->of("opened").empty());
  }
}

TEST(RealtimeServer, HostileServersEndInAClearCloseAndTheSocketReconnects) {
  struct Case {
    const char* what;
    json action;
    std::string reason;
  };
  const std::vector<Case> cases{
      {"a 64 MiB frame", {{"huge", 64 << 20}}, "closed (1009)"},
      {"text that is not UTF-8", {{"invalid_utf8", true}}, "closed (1007)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    START_SERVER(server);
    server.command({{"cmd", "script"}, {"after_join", json::array({c.action})}});
    Live live(server);
    live.start([&]() -> Task<void> { co_await live.socket->channel("lobby").want(); });
    ASSERT_TRUE(live.until([&] { return live.closesWith(c.reason) >= 1; }));
    ASSERT_TRUE(live.until([&] { return server.command({{"cmd", "received"}})["connections"].size() >= 2; }));
  }
}

// The server's pings are answered, its close is answered with its code and told as the reason,
// and a disconnect ends the connection with a closing handshake of the socket's own.
TEST(RealtimeServer, PingsAreAnsweredAndClosesGoBothWays) {
  START_SERVER(server);
  server.command({{"cmd", "script"}, {"after_join", json::array({json{{"ping", true}}, json{{"close", 4000}}})}});
  Live live(server);
  live.start([&]() -> Task<void> { co_await live.socket->channel("lobby").want(); });
  ASSERT_TRUE(live.until([&] { return live.closesWith("closed (4000)") >= 1; }));
  ASSERT_TRUE(live.until([&] { return !server.command({{"cmd", "received"}})["closes"].empty(); }));
  auto received = server.command({{"cmd", "received"}});
  EXPECT_GE(received["pongs"], 1);
  EXPECT_EQ(received["closes"][0], 4000);

  server.command({{"cmd", "reset"}});
  bool joined = false;
  live.start([&]() -> Task<void> { co_await live.socket->channel("lobby").onJoined([&] { joined = true; }); });
  ASSERT_TRUE(live.until([&] { return joined; }));
  live.start([&]() -> Task<void> { co_await live.socket->disconnect(); });
  ASSERT_TRUE(live.until([&] { return !server.command({{"cmd", "received"}})["closes"].empty(); }));
  EXPECT_EQ(server.command({{"cmd", "received"}})["closes"][0], 1000);
}

TEST(RealtimeServer, AFloodIsReadInOrderAndABinaryMessageIsRecordedAndDropped) {
  START_SERVER(server);
  constexpr int count = 100000;
  server.command({{"cmd", "script"},
                  {"after_join", json::array({json{{"binary", true}}, json{{"flood", count}, {"size", 50}}})}});
  // Heartbeat replies wait behind the flood in the server's queue.
  Live live(server, "localhost", true, 60);
  int heard = 0;
  live.start([&]() -> Task<void> {
    auto channel = live.socket->channel("lobby");
    co_await channel.onBroadcast("flood", [&](const RealtimeSocket::Payload&) { ++heard; });
    co_await channel.want();
  });
  ASSERT_TRUE(live.until([&] { return heard == count; }, 120)) << heard;
  std::optional<std::uint64_t> position;
  live.start([&]() -> Task<void> { position = co_await live.socket->channel("lobby").logSeq(); });
  live.settle(0.2);
  // The last position is the last frame's: the frames were handled in their order.
  EXPECT_EQ(position, std::uint64_t(count - 1));
  EXPECT_EQ(server.command({{"cmd", "received"}})["connections"].size(), 1u);
  bool binaryRecorded = false;
  for (auto& report : live.frames->of("in")) binaryRecorded |= report.text.find("binary") != std::string::npos;
  EXPECT_TRUE(binaryRecorded);
}

TEST(RealtimeServer, AServerThatAcceptsAndNeverAnswersTimesTheOpenOut) {
  START_SERVER(server, "--raw");
  Live live(server);
  live.start([&]() -> Task<void> { co_await live.socket->channel("lobby").want(); });
  live.settle(1);
  EXPECT_EQ(live.socket->status()->state(), State::connecting);
  ASSERT_TRUE(live.until([&] { return live.socket->status()->state() == State::reconnecting; }, 10));
  EXPECT_TRUE(live.frames->of("opened").empty());
}

// An upgrade is taken only with the accept value of the key sent and no extension, and the
// frames that came in the same read as the answer are the first read.
TEST(RealtimeServer, AnUpgradeIsTakenOnlyWhenItsAnswerIsRight) {
  struct Case {
    const char* answer;
    bool opens;
  };
  for (auto c : {Case{"right", true}, Case{"wrong_accept", false}, Case{"extension", false}}) {
    SCOPED_TRACE(c.answer);
    START_SERVER(server, "--canned", c.answer);
    Live live(server);
    live.start([&]() -> Task<void> { co_await live.socket->channel("lobby").want(); });
    if (c.opens) {
      ASSERT_TRUE(live.until([&] { return !live.frames->of("opened").empty(); }));
      ASSERT_TRUE(live.until([&] {
        for (auto& report : live.frames->of("in"))
          if (report.text.find("early") != std::string::npos) return true;
        return false;
      }));
    } else {
      live.settle(1.5);
      EXPECT_TRUE(live.frames->of("opened").empty());
      EXPECT_EQ(live.socket->status()->state(), State::reconnecting);
    }
  }
}

// A wait for an open that is cancelled just as the open ends on the I/O side: the cancellation
// reaches the waiting caller alone, never the open that has ended (whose parts are gone by then).
// Both sides run by hand here, in the order that once freed what the cancellation still used.
TEST(RealtimeServer, AnOpenCancelledAsItEndsTouchesNothingItLeft) {
  boost::asio::io_context caller;
  boost::asio::io_context io;
  HTTPSession::Options options;
  options.executor = io.get_executor();
  auto connect = beastConnector(HTTPSession::make(options));
  for (const char* address : {"wss://127.0.0.1:1/realtime", "ws://127.0.0.1:1/realtime"}) {
    SCOPED_TRACE(address);
    // Nothing listens on port 1: the open fails at once.
    auto connection = connect(RealtimeRequest{*URL::parse(address), {}});
    std::optional<std::expected<void, std::string>> result;
    std::optional<std::exception_ptr> ended;
    auto task = Runtime::spawn(
        caller.get_executor(), [&]() -> Task<void> { result = co_await connection->open(); },
        [&](std::exception_ptr failure) { ended = failure; });
    caller.restart();
    caller.poll();
    // The cancellation is queued on the caller's side first, the open's end behind it.
    task.cancel();
    io.restart();
    io.run();
    caller.restart();
    caller.poll();
    io.restart();
    io.poll();
    caller.restart();
    caller.poll();
    ASSERT_TRUE(ended.has_value());
    // Either the caller was cancelled, or it heard the failure.
    if (!*ended) {
      ASSERT_TRUE(result.has_value());
      EXPECT_FALSE(*result);
    }
    // The connection is still whole: a close and a read after it end cleanly.
    connection->close(1000);
    std::optional<RealtimeConnection::Incoming> after;
    Runtime::spawn(caller.get_executor(), [&]() -> Task<void> { after = co_await connection->next(); });
    for (int i = 0; i < 100 && !after; ++i) {
      io.restart();
      io.poll();
      caller.restart();
      caller.poll();
    }
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->kind, RealtimeConnection::Incoming::Kind::gone);
  }
}

}  // namespace
}  // namespace Tandry
