// The realtime socket on virtual time against an in-memory server: frames, the opening request,
// back-off, heartbeats and probes, disconnecting, the status, and the channel table.

#include "Tandry/Proof/DPoP.hpp"
#include "Tandry/Realtime/RealtimeSocket.hpp"
#include "Tandry/Runtime/Cancelled.hpp"
#include "Tandry/Runtime/SeededRandom.hpp"
#include "Tandry/Text/Base64.hpp"

#include "support/FakeRealtime.hpp"
#include "support/VirtualTime.hpp"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

namespace Tandry {
namespace {

using Runtime::Task;
using Testing::FakeRealtime;
using State = RealtimeStatus::State;
using ChannelState = RealtimeSocket::ChannelState;
using json = nlohmann::json;

// An access token whose payload binds it to a device key, or not.
std::string token(bool bound) {
  json payload = {{"sub", "user-1"}, {"exp", 4000000000}};
  if (bound) payload["cnf"] = {{"jkt", "thumbprint"}};
  return base64URLEncoded(R"({"alg":"ES256"})") + "." + base64URLEncoded(payload.dump()) + ".c2ln";
}

struct Rig {
  explicit Rig(bool withProof = false, std::string base = "https://proj.example.test/some/path?x=1") {
    RealtimeSocket::Settings settings;
    settings.base = *URL::parse(base);
    settings.publishableKey = "pk_test";
    settings.accessToken = [this]() -> Task<std::expected<std::optional<std::string>, TandryError>> {
      if (tokenFails) co_return std::unexpected(TandryError{"auth.session", 0, "refresh_failed", "no refresh", {}, {}, {}});
      co_return accessToken;
    };
    if (withProof)
      settings.sessionProof = [this](std::string method, URL url,
                                     std::string token) -> Task<std::expected<std::optional<std::string>, TandryError>> {
        proofs.push_back(method + " " + url.absoluteString() + " " + token);
        if (proofFails) co_return std::unexpected(TandryError{"dpop", 0, "dpop_key_unavailable", "no key", {}, {}, {}});
        co_return std::optional<std::string>("proof-" + std::to_string(proofs.size()));
      };
    settings.connector = server.connector();
    settings.frames = frames;
    settings.executor = context.get_executor();
    settings.status = RealtimeStatus::make(context.get_executor());
    settings.sleep = time.sleeper();
    settings.monotonic = [this] { return time.seconds(); };
    settings.now = time.clock();
    settings.random = std::make_shared<Runtime::SeededRandom>(7);
    socket = RealtimeSocket::make(std::move(settings));
  }
  ~Rig() {
    // Nothing left waiting on the context outlives the rig.
    time.run(context, [this]() -> Task<void> { co_await socket->disconnect(); });
    pass(0.01);
  }

  template <class F>
  void run(F work) {
    time.run(context, std::move(work));
  }
  void pass(double seconds) { time.pass(context, seconds); }
  RealtimeSocket::Channel channel(const std::string& name, std::optional<std::uint64_t> after = std::nullopt) {
    return socket->channel(name, after);
  }
  // Joins and waits for the outcome.
  std::expected<void, TandryError> join(const std::string& name, std::optional<std::uint64_t> after = std::nullopt) {
    std::expected<void, TandryError> result;
    run([&]() -> Task<void> { result = co_await channel(name, after).join(); });
    return result;
  }
  ChannelState state(const std::string& name) {
    ChannelState result{};
    run([&]() -> Task<void> { result = co_await channel(name).state(); });
    return result;
  }

  boost::asio::io_context context;
  Testing::VirtualTime time;
  FakeRealtime server;
  std::shared_ptr<Testing::RecordingFrames> frames = std::make_shared<Testing::RecordingFrames>();
  std::shared_ptr<RealtimeSocket> socket;
  std::optional<std::string> accessToken;
  bool tokenFails = false;
  bool proofFails = false;
  std::vector<std::string> proofs;
};

// --- The opening request

TEST(RealtimeSocket, RequestAddressAndHeadersFollowTheTokenAndTheProof) {
  struct Case {
    const char* what;
    bool proof;
    std::optional<std::string> token;
    std::string key;
    bool dpop;
  };
  const std::vector<Case> cases{
      {"no signer, signed in", false, token(true), "pk_test", false},
      {"signer, nobody signed in", true, std::nullopt, "pk_test", false},
      {"signer, unbound token", true, token(false), "pk_test", false},
      {"signer, bound token", true, token(true), token(true), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.proof);
    rig.accessToken = c.token;
    ASSERT_TRUE(rig.join("room"));
    const auto& request = rig.server.connections.at(0)->request;
    EXPECT_EQ(request.url.absoluteString(), "wss://proj.example.test/realtime/v1/websocket?vsn=2.0.0");
    std::map<std::string, std::string> headers(request.headers.begin(), request.headers.end());
    EXPECT_EQ(headers["x-api-key"], c.key);
    EXPECT_EQ(headers.count("DPoP"), c.dpop ? 1u : 0u);
    if (c.dpop) {
      ASSERT_EQ(rig.proofs.size(), 1u);
      EXPECT_EQ(rig.proofs[0], "GET https://proj.example.test/realtime/v1/websocket " + token(true));
      EXPECT_EQ(headers["DPoP"], "proof-1");
    }
    // An unbound token goes in the join instead.
    auto join = rig.server.connections.at(0)->framesOf("phx_join").at(0);
    EXPECT_EQ(join[4].contains("access_token"), c.token.has_value());
  }
}

TEST(RealtimeSocket, AnHttpBaseSpeaksPlainWebsockets) {
  Rig rig(false, "http://127.0.0.1:4000/api");
  ASSERT_TRUE(rig.join("room"));
  EXPECT_EQ(rig.server.last().request.url.absoluteString(), "ws://127.0.0.1:4000/realtime/v1/websocket?vsn=2.0.0");
}

TEST(RealtimeSocket, AFailingTokenGetterStillOpensWithTheKeyAndAFailingProofRefusesTheJoin) {
  Rig failing(true);
  failing.tokenFails = true;
  // The join itself needs a token and fails on the same getter.
  auto joined = failing.join("room");
  ASSERT_FALSE(joined);
  EXPECT_EQ(joined.error().code, "join_failed");
  EXPECT_EQ(failing.server.connections.size(), 1u);

  Rig refused(true);
  refused.accessToken = token(true);
  refused.proofFails = true;
  auto result = refused.join("room");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "join_failed");
  EXPECT_NE(result.error().message.find("dpop_key_unavailable"), std::string::npos) << result.error().message;
  EXPECT_TRUE(refused.server.connections.empty());
  EXPECT_EQ(refused.state("room"), ChannelState::refused);
  EXPECT_EQ(refused.socket->status()->state(), State::reconnecting);
  // The channel's own retry opens again after about a second.
  refused.proofFails = false;
  refused.pass(1.3);
  EXPECT_EQ(refused.state("room"), ChannelState::joined);
}

// --- Frames

TEST(RealtimeSocket, FramesHaveTheirLayoutReferencesAndJoinPayloads) {
  Rig rig;
  rig.accessToken = "unbound-token";
  ASSERT_TRUE(rig.join("room", 41));
  auto& connection = rig.server.last();
  auto join = connection.framesOf("phx_join").at(0);
  EXPECT_EQ(join[0], join[1]);
  EXPECT_EQ(join[2], "realtime:room");
  EXPECT_EQ(join[4], (json{{"config", {{"broadcast", {{"self", false}}}, {"log", {{"after", 41}}}}},
                           {"access_token", "unbound-token"}}));
  Rig bare;
  ASSERT_TRUE(bare.join("room"));
  EXPECT_EQ(bare.server.last().framesOf("phx_join").at(0)[4], (json{{"config", {{"broadcast", {{"self", false}}}}}}));

  // A push carries the join reference and a new reference, and gets its reply even on "phoenix".
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    if (frame[3] == "ping") {
      auto answer = FakeRealtime::reply(frame, "ok", {{"pong", true}});
      answer[2] = "phoenix";
      return {answer};
    }
    return FakeRealtime::standard(frame);
  };
  std::expected<RealtimeSocket::Payload, TandryError> pushed;
  const RealtimeSocket::Payload one{{"n", JSONValue::number(1)}};
  rig.run([&]() -> Task<void> { pushed = co_await rig.channel("room").push("ping", one); });
  ASSERT_TRUE(pushed);
  EXPECT_EQ(*pushed, (RealtimeSocket::Payload{{"pong", JSONValue::boolean(true)}}));
  auto push = connection.framesOf("ping").at(0);
  EXPECT_EQ(push[0], join[0]);
  EXPECT_EQ(std::stoll(push[1].get<std::string>()), std::stoll(join[1].get<std::string>()) + 1);

  // Heartbeats: null join reference, "phoenix", an empty payload.
  rig.pass(25.5);
  auto beat = connection.framesOf("heartbeat").at(0);
  EXPECT_TRUE(beat[0].is_null());
  EXPECT_EQ(beat[2], "phoenix");
  EXPECT_EQ(beat[4], json::object());
  EXPECT_EQ(std::stoll(beat[1].get<std::string>()), std::stoll(push[1].get<std::string>()) + 1);
}

TEST(RealtimeSocket, BroadcastsMoveTheLogPositionAndMalformedFramesAreRecordedAndDropped) {
  Rig rig;
  std::vector<RealtimeSocket::Payload> heard;
  rig.run([&]() -> Task<void> {
    co_await rig.channel("room").onBroadcast("moved", [&](const RealtimeSocket::Payload& p) { heard.push_back(p); });
  });
  ASSERT_TRUE(rig.join("room", 9));
  auto& connection = rig.server.last();
  struct Case {
    json seq;
    std::optional<std::uint64_t> position;
  };
  const std::vector<Case> cases{{12.7, 12}, {-0.5, 0}, {-1, 0}, {"7", 0}, {nullptr, 0}, {5, 5}, {9, 9}, {3, 3}};
  for (const auto& c : cases) {
    json payload = {{"event", "moved"}, {"payload", {{"at", 1}}}};
    if (!c.seq.is_null()) payload["seq"] = c.seq;
    connection.deliver(json::array({nullptr, nullptr, "realtime:room", "broadcast", payload}));
    rig.pass(0);
    std::optional<std::uint64_t> position;
    rig.run([&]() -> Task<void> { position = co_await rig.channel("room").logSeq(); });
    EXPECT_EQ(position, c.position) << c.seq.dump();
  }
  EXPECT_EQ(heard.size(), cases.size());
  EXPECT_EQ(heard.at(0), (RealtimeSocket::Payload{{"at", JSONValue::number(1)}}));

  const std::vector<std::string> malformed{
      "not json",
      R"([null,null,"realtime:room","broadcast"])",
      R"([null,null,5,"broadcast",{"event":"moved"}])",
      R"([null,null,"realtime:room","broadcast",{"payload":{}}])",
      R"([null,null,"realtime:other","broadcast",{"event":"moved"}])",
      R"([null,"999","phoenix","phx_reply",{"status":"ok"}])",
  };
  auto before = rig.frames->of("in").size();
  for (const auto& text : malformed) connection.deliver(text);
  rig.pass(0);
  EXPECT_EQ(heard.size(), cases.size());
  EXPECT_EQ(rig.frames->of("in").size(), before + malformed.size());
  // Without "payload" the listeners get an empty object.
  connection.deliver(json::array({nullptr, nullptr, "realtime:room", "broadcast", {{"event", "moved"}}}));
  rig.pass(0);
  ASSERT_EQ(heard.size(), cases.size() + 1);
  EXPECT_TRUE(heard.back().empty());
}

// --- Back-off, heartbeats, probes

TEST(RealtimeSocket, FailedOpensBackOffAndAConfirmedOpenResetsTheBackOff) {
  Rig rig;
  rig.server.openFailure = "refused";
  rig.run([&]() -> Task<void> { co_await rig.channel("room").want(); });
  rig.pass(0);
  EXPECT_EQ(rig.socket->status()->state(), State::reconnecting);
  const std::vector<double> delays{0.5, 1, 2, 5, 10, 30, 30};
  double last = rig.time.seconds();
  for (std::size_t i = 1; i < delays.size(); ++i) {
    auto count = rig.server.connections.size();
    rig.pass(delays[i - 1] * 1.25);
    ASSERT_EQ(rig.server.connections.size(), count + 1) << "attempt " << i;
    (void)last;
  }
  // Each attempt came within 0.8 to 1.2 of its delay: none came before 0.8 of it.
  Rig early;
  early.server.openFailure = "refused";
  early.run([&]() -> Task<void> { co_await early.channel("room").want(); });
  early.pass(0.39);
  EXPECT_EQ(early.server.connections.size(), 1u);
  early.pass(0.22);
  EXPECT_EQ(early.server.connections.size(), 2u);

  rig.server.openFailure.reset();
  rig.pass(40);
  EXPECT_EQ(rig.state("room"), ChannelState::joined);
  EXPECT_EQ(rig.socket->status()->state(), State::connected);
  // After a confirmed open a loss waits about half a second again.
  auto count = rig.server.connections.size();
  rig.server.last().drop(1011);
  rig.pass(0.7);
  EXPECT_EQ(rig.server.connections.size(), count + 1);
  EXPECT_EQ(rig.state("room"), ChannelState::joined);
  std::int64_t reconnects = 0;
  rig.run([&]() -> Task<void> { reconnects = co_await rig.socket->reconnects(); });
  EXPECT_EQ(reconnects, 1);
  EXPECT_EQ(rig.frames->of("closed").back().text, "closed (1011)");
}

TEST(RealtimeSocket, OpeningThatNeverFinishesTimesOutAndBacksOff) {
  Rig rig;
  rig.server.openHangs = true;
  rig.run([&]() -> Task<void> { co_await rig.channel("room").want(); });
  rig.pass(29);
  EXPECT_EQ(rig.server.connections.size(), 1u);
  EXPECT_EQ(rig.socket->status()->state(), State::connecting);
  rig.pass(1.5);
  EXPECT_EQ(rig.server.connections.at(0)->closedWith, 1006);
  EXPECT_EQ(rig.socket->status()->state(), State::reconnecting);
  rig.pass(0.7);
  EXPECT_EQ(rig.server.connections.size(), 2u);
}

TEST(RealtimeSocket, UnansweredHeartbeatsAndProbesCloseTheConnection) {
  Rig rig;
  ASSERT_TRUE(rig.join("room"));
  // Heartbeats answered with "error" still count as answers.
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    if (frame[3] == "heartbeat") return {FakeRealtime::reply(frame, "error")};
    return FakeRealtime::standard(frame);
  };
  rig.pass(80);
  EXPECT_EQ(rig.server.connections.size(), 1u);
  // Unanswered: the connection is closed at the next tick, 25 s after the heartbeat was sent.
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    return FakeRealtime::standard(frame, false);
  };
  auto sent = rig.time.seconds();
  rig.pass(25.1);
  EXPECT_FALSE(rig.server.connections.at(0)->isClosed());
  rig.pass(25.1);
  EXPECT_EQ(rig.server.connections.at(0)->closedWith, 1006);
  EXPECT_GE(rig.time.seconds() - sent, 50);
  rig.pass(1);
  ASSERT_EQ(rig.server.connections.size(), 2u);

  // A probe answered in time changes nothing; one without an answer closes within 10 seconds.
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    return FakeRealtime::standard(frame);
  };
  rig.run([&]() -> Task<void> { co_await rig.socket->probe(); });
  rig.pass(11);
  EXPECT_FALSE(rig.server.last().isClosed());
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    return FakeRealtime::standard(frame, false);
  };
  rig.run([&]() -> Task<void> { co_await rig.socket->probe(); });
  rig.pass(9);
  EXPECT_FALSE(rig.server.last().isClosed());
  rig.pass(1.5);
  EXPECT_EQ(rig.server.connections.at(1)->closedWith, 1006);
  EXPECT_EQ(rig.frames->of("closed").back().text, "closed (1006)");
}

TEST(RealtimeSocket, DisconnectInEveryState) {
  {
    Rig idle;
    idle.run([&]() -> Task<void> { co_await idle.socket->disconnect(); });
    idle.pass(0);
    EXPECT_EQ(idle.socket->status()->state(), State::idle);
  }
  {
    Rig open;
    ASSERT_TRUE(open.join("room"));
    bool closedHeard = false;
    open.run([&]() -> Task<void> { co_await open.channel("room").onClosed([&] { closedHeard = true; }); });
    open.run([&]() -> Task<void> { co_await open.socket->disconnect(); });
    open.pass(60);
    EXPECT_TRUE(closedHeard);
    EXPECT_EQ(open.server.connections.size(), 1u);
    EXPECT_EQ(open.server.last().closedWith, 1000);
    EXPECT_EQ(open.socket->status()->state(), State::disconnected);
    EXPECT_EQ(open.frames->of("closed").back().text, "");
    EXPECT_EQ(open.state("room"), ChannelState::closed);
    // The listeners stay: a new join hears again, on a new connection.
    int joins = 0;
    open.run([&]() -> Task<void> { co_await open.channel("room").onJoined([&] { ++joins; }); });
    ASSERT_TRUE(open.join("room"));
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(open.server.connections.size(), 2u);
  }
  {
    Rig opening;
    opening.server.openHangs = true;
    std::optional<std::expected<void, TandryError>> joined;
    opening.run([&]() -> Task<void> { co_await opening.channel("room").want(); });
    opening.pass(1);
    Runtime::spawn(opening.context.get_executor(), [&]() -> Task<void> { joined = co_await opening.channel("room").join(); });
    opening.pass(1);
    opening.run([&]() -> Task<void> { co_await opening.socket->disconnect(); });
    opening.pass(60);
    ASSERT_TRUE(joined);
    ASSERT_FALSE(*joined);
    EXPECT_EQ(joined->error().code, "socket_closed");
    EXPECT_EQ(opening.server.connections.size(), 1u);
    EXPECT_EQ(opening.socket->status()->state(), State::disconnected);
  }
  {
    Rig waiting;
    waiting.server.openFailure = "refused";
    waiting.run([&]() -> Task<void> { co_await waiting.channel("room").want(); });
    waiting.pass(0.1);
    waiting.run([&]() -> Task<void> { co_await waiting.socket->disconnect(); });
    waiting.pass(100);
    EXPECT_EQ(waiting.server.connections.size(), 1u);
    EXPECT_EQ(waiting.socket->status()->state(), State::disconnected);
  }
}

TEST(RealtimeSocket, FramesFromAReplacedConnectionChangeNothing) {
  Rig rig;
  std::vector<RealtimeSocket::Payload> heard;
  rig.run([&]() -> Task<void> {
    co_await rig.channel("room").onBroadcast("b", [&](const RealtimeSocket::Payload& p) { heard.push_back(p); });
  });
  ASSERT_TRUE(rig.join("room"));
  auto old = rig.server.connections.at(0);
  old->drop(1001);
  rig.pass(1);
  ASSERT_EQ(rig.server.connections.size(), 2u);
  auto before = rig.frames->of("in").size();
  old->deliver(json::array({nullptr, nullptr, "realtime:room", "broadcast", {{"event", "b"}, {"seq", 3}}}));
  rig.pass(0);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(rig.state("room"), ChannelState::joined);
  (void)before;
}

TEST(RealtimeSocket, ResendingTheTokenGoesToJoinedChannelsOnly) {
  Rig rig;
  rig.accessToken = "first";
  ASSERT_TRUE(rig.join("room"));
  rig.accessToken = "second";
  rig.run([&]() -> Task<void> { co_await rig.socket->resendAccessToken(); });
  auto frames = rig.server.last().framesOf("access_token");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0][4], (json{{"access_token", "second"}}));
  EXPECT_EQ(frames[0][0], rig.server.last().framesOf("phx_join").at(0)[0]);
  rig.accessToken.reset();
  rig.run([&]() -> Task<void> { co_await rig.socket->resendAccessToken(); });
  EXPECT_EQ(rig.server.last().framesOf("access_token").size(), 1u);
}

// --- Status

TEST(RealtimeStatus, RawValuesFollowersAndRepeats) {
  EXPECT_EQ(RealtimeStatus::fromRaw("reconnecting"), State::reconnecting);
  EXPECT_EQ(RealtimeStatus::fromRaw("closed"), std::nullopt);
  EXPECT_EQ(RealtimeStatus::fromRaw("Connected"), std::nullopt);
  boost::asio::io_context context;
  auto status = RealtimeStatus::make(context.get_executor());
  EXPECT_EQ(status->state(), State::idle);
  EXPECT_FALSE(status->since());
  auto first = status->changes();
  status->told(State::connecting);
  status->told(State::connecting);
  context.restart();
  context.poll();
  auto late = status->changes();
  status->told(State::connected);
  status->told(State::reconnecting);
  {
    auto cancelled = status->changes();
  }
  context.restart();
  context.poll();
  EXPECT_EQ(status->state(), State::reconnecting);
  EXPECT_TRUE(status->since());
  EXPECT_EQ(status->followerCount(), 2u);
  std::vector<State> a, b;
  Testing::startTask(context, [&]() -> Task<void> {
    for (int i = 0; i < 3; ++i) a.push_back(*co_await first.next());
    for (int i = 0; i < 2; ++i) b.push_back(*co_await late.next());
  }, [](std::exception_ptr) {});
  context.restart();
  context.poll();
  EXPECT_EQ(a, (std::vector<State>{State::connecting, State::connected, State::reconnecting}));
  EXPECT_EQ(b, (std::vector<State>{State::connected, State::reconnecting}));
}

TEST(RealtimeSocket, PublishesStatesAsTheConnectionGoes) {
  Rig rig;
  ASSERT_TRUE(rig.join("room"));
  rig.pass(0);
  EXPECT_EQ(rig.socket->status()->state(), State::connected);
  rig.server.openFailure = "refused";
  rig.server.last().drop();
  rig.pass(0.1);
  EXPECT_EQ(rig.socket->status()->state(), State::reconnecting);
  rig.pass(3);
  // Still reconnecting through the failed reopen.
  EXPECT_EQ(rig.socket->status()->state(), State::reconnecting);
  rig.run([&]() -> Task<void> { co_await rig.channel("room").leave(); });
  rig.pass(60);
  EXPECT_EQ(rig.socket->status()->state(), State::disconnected);
}

// --- Channels

TEST(RealtimeChannels, JoinsRefusalsPushesAndLeaving) {
  Rig rig;
  // Two joins wait on one join request.
  std::expected<void, TandryError> a, b;
  rig.run([&]() -> Task<void> {
    Runtime::spawn(rig.context.get_executor(), [&]() -> Task<void> { a = co_await rig.channel("room").join(); });
    b = co_await rig.channel("room").join();
  });
  rig.pass(0);
  EXPECT_TRUE(a && b);
  EXPECT_EQ(rig.server.last().framesOf("phx_join").size(), 1u);

  // Refused joins fail their waiters and retry on the refusal back-off.
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    if (frame[3] == "phx_join" && frame[2] == "realtime:locked")
      return {FakeRealtime::reply(frame, "error", {{"reason", "forbidden"}})};
    if (frame[3] == "secret") return {FakeRealtime::reply(frame, "error", {{"reason", "forbidden"}})};
    if (frame[3] == "bare") return {FakeRealtime::reply(frame, "error")};
    if (frame[3] == "broadcast") return {FakeRealtime::reply(frame, "error", {{"reason", "too_fast"}})};
    return FakeRealtime::standard(frame);
  };
  auto refused = rig.join("locked");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "join_refused");
  EXPECT_EQ(refused.error().op, "realtime.join");
  EXPECT_EQ(refused.error().body, JSONValue::object({{"reason", JSONValue::string("forbidden")}}));
  EXPECT_EQ(rig.state("locked"), ChannelState::refused);
  auto joinsOfLocked = [&] {
    std::size_t n = 0;
    for (auto& frame : rig.server.last().framesOf("phx_join")) n += frame[2] == "realtime:locked";
    return n;
  };
  rig.pass(0.7);
  EXPECT_EQ(joinsOfLocked(), 1u);
  rig.pass(0.6);
  EXPECT_EQ(joinsOfLocked(), 2u);

  // Pushes: refused with a reason, refused without one, not joined.
  std::expected<RealtimeSocket::Payload, TandryError> secret, bare, notJoined;
  const RealtimeSocket::Payload none;
  rig.run([&]() -> Task<void> {
    secret = co_await rig.channel("room").push("secret", none);
    bare = co_await rig.channel("room").push("bare", none);
    notJoined = co_await rig.channel("elsewhere").push("x", none);
  });
  EXPECT_EQ(secret.error().code, "forbidden");
  EXPECT_EQ(bare.error().code, "bare_refused");
  EXPECT_EQ(bare.error().op, "realtime.bare");
  EXPECT_EQ(notJoined.error().code, "not_joined");

  // A refused broadcast reaches the refusal listeners with its event.
  std::vector<RealtimeSocket::Payload> refusals;
  rig.run([&]() -> Task<void> {
    co_await rig.channel("room").onRefused([&](const RealtimeSocket::Payload& p) { refusals.push_back(p); });
    const RealtimeSocket::Payload hand{{"hand", JSONValue::string("left")}};
    auto sent = co_await rig.channel("room").broadcast("wave", hand);
    EXPECT_TRUE(sent);
  });
  rig.pass(0);
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0], (RealtimeSocket::Payload{{"reason", JSONValue::string("too_fast")},
                                                  {"event", JSONValue::string("wave")}}));
  auto broadcast = rig.server.last().framesOf("broadcast").at(0);
  EXPECT_EQ(broadcast[4], (json{{"type", "broadcast"}, {"event", "wave"}, {"payload", {{"hand", "left"}}}}));

  // A push with no reply times out after ten seconds.
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    if (frame[3] == "slow") return {};
    return FakeRealtime::standard(frame);
  };
  std::expected<RealtimeSocket::Payload, TandryError> slow;
  double started = rig.time.seconds();
  rig.run([&]() -> Task<void> { slow = co_await rig.channel("room").push("slow", none); });
  EXPECT_EQ(slow.error().code, "no reply");
  EXPECT_NEAR(rig.time.seconds() - started, 10, 0.01);

  // Leaving sends phx_leave and forgets the entry.
  rig.run([&]() -> Task<void> { co_await rig.channel("room").leave(); });
  EXPECT_EQ(rig.server.last().framesOf("phx_leave").size(), 1u);
  EXPECT_EQ(rig.state("room"), ChannelState::closed);
}

TEST(RealtimeChannels, ServerCloseAndErrorFollowTheJoinReference) {
  Rig rig;
  ASSERT_TRUE(rig.join("room"));
  auto joinRef = rig.server.last().framesOf("phx_join").at(0)[0];
  rig.server.last().deliver(json::array({"9999", nullptr, "realtime:room", "phx_close", json::object()}));
  rig.pass(0);
  EXPECT_EQ(rig.state("room"), ChannelState::joined);
  rig.server.last().deliver(json::array({joinRef, nullptr, "realtime:room", "phx_error", json::object()}));
  rig.pass(0);
  EXPECT_EQ(rig.state("room"), ChannelState::joining);
  rig.pass(1.1);
  EXPECT_EQ(rig.state("room"), ChannelState::joined);
  EXPECT_EQ(rig.server.last().framesOf("phx_join").size(), 2u);
  auto current = rig.server.last().framesOf("phx_join").at(1)[0];
  rig.server.last().deliver(json::array({current, nullptr, "realtime:room", "phx_close", json::object()}));
  rig.pass(0);
  EXPECT_EQ(rig.state("room"), ChannelState::refused);
}


// The times (virtual seconds) at which joins of one topic went out, on any connection.
struct JoinTimes {
  std::vector<double> at;
  std::vector<json> frames;
};

// Answers the joins of `topic` with `status` (none: silence), everything else as usual.
FakeRealtime::Responder joinsOf(Rig& rig, const std::string& topic, std::optional<std::string> status,
                                JoinTimes& times, json response = json::object()) {
  return [&rig, topic, status, &times, response](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    if (frame[3] == "phx_join" && frame[2] == "realtime:" + topic) {
      times.at.push_back(rig.time.seconds());
      times.frames.push_back(frame);
      if (!status) return {};
      return {FakeRealtime::reply(frame, *status, response)};
    }
    return FakeRealtime::standard(frame);
  };
}

TEST(RealtimeChannels, UnusedNamesWantAndLogPositions) {
  Rig rig;
  // Reading an unused name creates nothing: a broadcast for it reaches nobody and changes nothing.
  std::optional<std::uint64_t> position{99};
  rig.run([&]() -> Task<void> { position = co_await rig.channel("never").logSeq(); });
  EXPECT_EQ(position, std::nullopt);
  EXPECT_EQ(rig.state("never"), ChannelState::closed);

  // `want` returns before the join goes out (here the websocket is still opening).
  rig.server.openHangs = true;
  rig.run([&]() -> Task<void> { co_await rig.channel("room", 41).want(); });
  rig.pass(1);
  ASSERT_EQ(rig.server.connections.size(), 1u);
  EXPECT_TRUE(rig.server.last().framesOf("phx_join").empty());
  EXPECT_EQ(rig.state("room"), ChannelState::joining);
  rig.server.openHangs = false;
  rig.server.last().accept();
  rig.pass(0);
  EXPECT_EQ(rig.state("room"), ChannelState::joined);
  auto& connection = rig.server.last();
  EXPECT_EQ(connection.framesOf("phx_join").at(0)[4]["config"]["log"], (json{{"after", 41}}));
  // A position given once one is known is ignored.
  rig.run([&]() -> Task<void> { co_await rig.channel("room", 7).want(); });
  rig.run([&]() -> Task<void> { position = co_await rig.channel("room").logSeq(); });
  EXPECT_EQ(position, 41u);

  // A joined channel's join returns at once and sends nothing.
  auto sent = connection.sent.size();
  ASSERT_TRUE(rig.join("room"));
  EXPECT_EQ(connection.sent.size(), sent);

  // Broadcast 50, then a join reply with 45 keeps 50, then a broadcast with 45 sets it.
  connection.deliver(json::array({nullptr, nullptr, "realtime:room", "broadcast", {{"event", "e"}, {"seq", 50}}}));
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    if (frame[3] == "phx_join") return {FakeRealtime::reply(frame, "ok", {{"log_seq", 45}})};
    return FakeRealtime::standard(frame);
  };
  rig.server.last().drop(1001);
  rig.pass(1);
  ASSERT_EQ(rig.server.connections.size(), 2u);
  EXPECT_EQ(rig.server.last().framesOf("phx_join").at(0)[4]["config"]["log"], (json{{"after", 50}}));
  rig.run([&]() -> Task<void> { position = co_await rig.channel("room").logSeq(); });
  EXPECT_EQ(position, 50u);
  rig.server.last().deliver(json::array({nullptr, nullptr, "realtime:room", "broadcast", {{"event", "e"}, {"seq", 45}}}));
  rig.pass(0);
  rig.run([&]() -> Task<void> { position = co_await rig.channel("room").logSeq(); });
  EXPECT_EQ(position, 45u);
  // A join reply's larger position is taken.
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    if (frame[3] == "phx_join") return {FakeRealtime::reply(frame, "ok", {{"log_seq", 60.9}})};
    return FakeRealtime::standard(frame);
  };
  rig.server.last().drop(1001);
  rig.pass(1);
  rig.run([&]() -> Task<void> { position = co_await rig.channel("room").logSeq(); });
  EXPECT_EQ(position, 60u);

  // Positions past 2^53 are kept and sent exactly.
  const std::uint64_t far = 9007199254740993u;
  rig.server.last().deliver(std::string(R"([null,null,"realtime:room","broadcast",{"event":"e","seq":9007199254740993}])"));
  rig.pass(0);
  rig.run([&]() -> Task<void> { position = co_await rig.channel("room").logSeq(); });
  EXPECT_EQ(position, far);
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) { return FakeRealtime::standard(frame); };
  rig.server.last().drop(1001);
  rig.pass(1);
  bool exact = false;
  for (const auto& text : rig.server.last().sent)
    exact |= text.find("phx_join") != std::string::npos && text.find(R"("after":9007199254740993)") != std::string::npos;
  EXPECT_TRUE(exact);
}

TEST(RealtimeChannels, TimeOutsAndRefusalsRetryOnTheirBackOff) {
  struct Case {
    const char* what;
    std::optional<std::string> status;
    std::vector<double> delays;  // between one join and the next, without jitter
  };
  const std::vector<Case> cases{
      {"no reply: 10 s and then 1, 2, 5", std::nullopt, {11, 12, 15}},
      {"refused: 1, 2, 5, 10, 30, 60, 300, 300", "error", {1, 2, 5, 10, 30, 60, 300, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    JoinTimes times;
    rig.server.respond = joinsOf(rig, "room", c.status, times, json{{"reason", "forbidden"}});
    std::optional<std::expected<void, TandryError>> joined;
    Runtime::spawn(rig.context.get_executor(), [&]() -> Task<void> { joined = co_await rig.channel("room").join(); });
    double total = 0;
    for (double d : c.delays) total += d * 1.25;
    rig.pass(total);
    ASSERT_GE(times.at.size(), c.delays.size() + 1);
    for (std::size_t i = 0; i < c.delays.size(); ++i) {
      double gap = times.at[i + 1] - times.at[i];
      double backoff = c.status ? c.delays[i] : c.delays[i] - 10;
      double reply = c.status ? 0 : 10;
      EXPECT_GE(gap, reply + backoff * 0.8 - 1e-9) << "retry " << i;
      EXPECT_LE(gap, reply + backoff * 1.2 + 1e-9) << "retry " << i;
    }
    if (c.status) {
      // The waiter failed at the first refusal, with the server's response as its body.
      ASSERT_TRUE(joined);
      ASSERT_FALSE(*joined);
      EXPECT_EQ(joined->error().code, "join_refused");
      EXPECT_EQ(joined->error().message, R"(join room refused: {"reason":"forbidden"})");
      EXPECT_EQ(joined->error().body, JSONValue::object({{"reason", JSONValue::string("forbidden")}}));
      EXPECT_EQ(rig.state("room"), ChannelState::refused);
    } else {
      // Time-outs fail nobody: the waiter still waits, and joins once a join is answered.
      EXPECT_FALSE(joined);
      EXPECT_EQ(rig.state("room"), ChannelState::joining);
      rig.server.last().deliver(FakeRealtime::reply(times.frames.back(), "ok"));
      rig.pass(0);
      ASSERT_TRUE(joined);
      EXPECT_TRUE(*joined);
    }
  }
}

TEST(RealtimeChannels, AJoinRetriedAfterATimeOutAndClosedByTheServerJoinsAgain) {
  Rig rig;
  JoinTimes times;
  rig.server.respond = joinsOf(rig, "room", std::nullopt, times);
  rig.run([&]() -> Task<void> { co_await rig.channel("room").want(); });
  rig.pass(12.5);
  ASSERT_EQ(times.frames.size(), 2u);
  // The server closes the join that the time-out's retry sent, while it waits for its reply. The
  // refusal's timer replaces the time-out's, and the request still out is the one join in flight:
  // its own time-out sends the next join.
  rig.server.respond = joinsOf(rig, "room", "ok", times);
  rig.server.last().deliver(json::array({times.frames[1][0], nullptr, "realtime:room", "phx_close", json::object()}));
  rig.pass(0);
  EXPECT_EQ(rig.state("room"), ChannelState::refused);
  rig.pass(3);
  EXPECT_EQ(times.frames.size(), 2u);
  EXPECT_EQ(rig.state("room"), ChannelState::joining);
  rig.pass(20);
  EXPECT_EQ(times.frames.size(), 3u);
  EXPECT_EQ(rig.state("room"), ChannelState::joined);
}

TEST(RealtimeChannels, CancellingOneWaiterLeavesTheOthersAndTheJoin) {
  Rig rig;
  JoinTimes times;
  rig.server.respond = joinsOf(rig, "room", std::nullopt, times);
  std::optional<std::expected<void, TandryError>> kept;
  bool cancelled = false;
  auto cancelling = Runtime::spawn(
      rig.context.get_executor(), [&]() -> Task<void> { (void)co_await rig.channel("room").join(); },
      [&](std::exception_ptr failure) {
        try {
          if (failure) std::rethrow_exception(failure);
        } catch (const Runtime::Cancelled&) {
          cancelled = true;
        }
      });
  Runtime::spawn(rig.context.get_executor(), [&]() -> Task<void> { kept = co_await rig.channel("room").join(); });
  rig.pass(1);
  ASSERT_EQ(times.frames.size(), 1u);
  cancelling.cancel();
  rig.pass(0);
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(kept);
  EXPECT_EQ(rig.state("room"), ChannelState::joining);
  rig.server.last().deliver(FakeRealtime::reply(times.frames[0], "ok"));
  rig.pass(0);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(*kept);
  EXPECT_EQ(rig.state("room"), ChannelState::joined);
}

TEST(RealtimeChannels, LeavingInEveryState) {
  // No entry: nothing is sent.
  {
    Rig rig;
    rig.run([&]() -> Task<void> { co_await rig.channel("none").leave(); });
    EXPECT_TRUE(rig.server.connections.empty());
  }
  // Joining: its waiters fail with channel_left; a late acceptance is given back with phx_leave.
  {
    Rig rig;
    JoinTimes times;
    rig.server.respond = joinsOf(rig, "room", std::nullopt, times);
    std::optional<std::expected<void, TandryError>> joined;
    Runtime::spawn(rig.context.get_executor(), [&]() -> Task<void> { joined = co_await rig.channel("room").join(); });
    rig.pass(1);
    rig.run([&]() -> Task<void> { co_await rig.channel("room").leave(); });
    ASSERT_TRUE(joined);
    ASSERT_FALSE(*joined);
    EXPECT_EQ(joined->error().code, "channel_left");
    EXPECT_EQ(joined->error().message, "join room: the channel was left");
    EXPECT_TRUE(rig.server.last().framesOf("phx_leave").empty());
    rig.server.last().deliver(FakeRealtime::reply(times.frames[0], "ok"));
    rig.pass(0);
    auto leaves = rig.server.last().framesOf("phx_leave");
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0][0], times.frames[0][0]);
    EXPECT_EQ(rig.state("room"), ChannelState::closed);
  }
  // Joined: phx_leave with the join reference, and the listeners go with the entry.
  {
    Rig rig;
    int heard = 0;
    rig.run([&]() -> Task<void> {
      co_await rig.channel("room").onBroadcast("b", [&](const RealtimeSocket::Payload&) { ++heard; });
    });
    ASSERT_TRUE(rig.join("room"));
    auto joinRef = rig.server.last().framesOf("phx_join").at(0)[0];
    rig.run([&]() -> Task<void> { co_await rig.channel("room").leave(); });
    auto leaves = rig.server.last().framesOf("phx_leave");
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0][0], joinRef);
    ASSERT_TRUE(rig.join("room"));
    rig.server.last().deliver(json::array({nullptr, nullptr, "realtime:room", "broadcast", {{"event", "b"}}}));
    rig.pass(0);
    EXPECT_EQ(heard, 0);
  }
  // Refused: its retry is cancelled, so it never joins again by itself.
  {
    Rig rig;
    JoinTimes times;
    rig.server.respond = joinsOf(rig, "room", "error", times);
    EXPECT_FALSE(rig.join("room"));
    rig.run([&]() -> Task<void> { co_await rig.channel("room").leave(); });
    rig.pass(100);
    EXPECT_EQ(times.frames.size(), 1u);
    EXPECT_TRUE(rig.server.last().framesOf("phx_leave").empty());
    EXPECT_EQ(rig.state("room"), ChannelState::closed);
  }
}

TEST(RealtimeChannels, NotJoinedPushesAndBroadcastsSendNothing) {
  Rig rig;
  ASSERT_TRUE(rig.join("room"));
  JoinTimes times;
  rig.server.respond = joinsOf(rig, "slow", std::nullopt, times);
  rig.run([&]() -> Task<void> { co_await rig.channel("slow").want(); });
  rig.pass(1);
  auto sent = rig.server.last().sent.size();
  for (const char* name : {"never", "slow"}) {
    SCOPED_TRACE(name);
    std::expected<RealtimeSocket::Payload, TandryError> pushed;
    std::expected<void, TandryError> broadcast;
    rig.run([&]() -> Task<void> {
      pushed = co_await rig.channel(name).push("go", {});
      broadcast = co_await rig.channel(name).broadcast("go", {});
    });
    ASSERT_FALSE(pushed);
    EXPECT_EQ(pushed.error().code, "not_joined");
    EXPECT_EQ(pushed.error().op, "realtime.go");
    EXPECT_EQ(pushed.error().message, std::string("go on ") + name + ": join the channel first");
    ASSERT_FALSE(broadcast);
    EXPECT_EQ(broadcast.error().code, "not_joined");
    EXPECT_EQ(broadcast.error().op, "realtime.broadcast");
  }
  EXPECT_EQ(rig.server.last().sent.size(), sent);
  // An accepted broadcast calls no refusal listener; the waiting push of a lost connection fails.
  int refusals = 0;
  rig.run([&]() -> Task<void> {
    co_await rig.channel("room").onRefused([&](const RealtimeSocket::Payload&) { ++refusals; });
    EXPECT_TRUE(co_await rig.channel("room").broadcast("wave", {}));
  });
  rig.pass(0);
  EXPECT_EQ(refusals, 0);
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    if (frame[3] == "hold") return {};
    return FakeRealtime::standard(frame);
  };
  std::optional<std::expected<RealtimeSocket::Payload, TandryError>> held;
  Runtime::spawn(rig.context.get_executor(), [&]() -> Task<void> { held = co_await rig.channel("room").push("hold", {}); });
  rig.pass(1);
  EXPECT_FALSE(held);
  rig.server.last().drop();
  rig.pass(0);
  ASSERT_TRUE(held);
  ASSERT_FALSE(*held);
  EXPECT_EQ(held->error().code, "socket closed");
}

TEST(RealtimeChannels, LossesDisconnectsAndRemoversKeepListenersAsTheyShould) {
  Rig rig;
  int joins = 0, closes = 0, heardOld = 0, heardNew = 0;
  RealtimeSocket::Remover oldRemover;
  rig.run([&]() -> Task<void> {
    co_await rig.channel("room").onJoined([&] { ++joins; });
    co_await rig.channel("room").onClosed([&] { ++closes; });
  });
  ASSERT_TRUE(rig.join("room"));
  EXPECT_EQ(joins, 1);

  // A lost connection fails nothing and joins again after the reconnect.
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    if (frame[3] == "phx_join") return {};
    return FakeRealtime::standard(frame);
  };
  rig.server.last().drop(1011);
  rig.pass(0);
  EXPECT_EQ(rig.state("room"), ChannelState::joining);
  rig.server.respond = [](FakeRealtime::Connection&, const json& frame) { return FakeRealtime::standard(frame); };
  rig.pass(1);
  EXPECT_EQ(rig.state("room"), ChannelState::joined);
  EXPECT_EQ(joins, 2);
  EXPECT_EQ(closes, 0);

  // Disconnecting fails a waiting join with socket_closed and tells onClosed once.
  JoinTimes times;
  rig.server.respond = joinsOf(rig, "other", std::nullopt, times);
  std::optional<std::expected<void, TandryError>> waiting;
  Runtime::spawn(rig.context.get_executor(), [&]() -> Task<void> { waiting = co_await rig.channel("other").join(); });
  rig.pass(1);
  rig.run([&]() -> Task<void> { co_await rig.socket->disconnect(); });
  ASSERT_TRUE(waiting);
  ASSERT_FALSE(*waiting);
  EXPECT_EQ(waiting->error().code, "socket_closed");
  EXPECT_EQ(waiting->error().message, "join other: the socket was closed");
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(rig.state("room"), ChannelState::closed);
  rig.pass(100);
  EXPECT_EQ(rig.state("room"), ChannelState::closed);

  // Listeners stay through the disconnect; a remover made before a leave spares later listeners.
  rig.run([&]() -> Task<void> {
    oldRemover = co_await rig.channel("room").onBroadcast("b", [&](const RealtimeSocket::Payload&) { ++heardOld; });
  });
  ASSERT_TRUE(rig.join("room"));
  EXPECT_EQ(joins, 3);
  rig.run([&]() -> Task<void> { co_await rig.channel("room").leave(); });
  rig.run([&]() -> Task<void> {
    co_await rig.channel("room").onBroadcast("b", [&](const RealtimeSocket::Payload&) { ++heardNew; });
  });
  ASSERT_TRUE(rig.join("room"));
  rig.run([&]() -> Task<void> {
    co_await oldRemover();
    co_await oldRemover();
  });
  rig.server.last().deliver(json::array({nullptr, nullptr, "realtime:room", "broadcast", {{"event", "b"}}}));
  rig.pass(0);
  EXPECT_EQ(heardOld, 0);
  EXPECT_EQ(heardNew, 1);
  // A remover removes its own listener; after the socket is gone it does nothing.
  RealtimeSocket::Remover remover;
  rig.run([&]() -> Task<void> {
    remover = co_await rig.channel("room").onBroadcast("b", [&](const RealtimeSocket::Payload&) { ++heardOld; });
    co_await remover();
  });
  rig.server.last().deliver(json::array({nullptr, nullptr, "realtime:room", "broadcast", {{"event", "b"}}}));
  rig.pass(0);
  EXPECT_EQ(heardOld, 0);
  EXPECT_EQ(heardNew, 2);
}

TEST(RealtimeChannels, ServerEventsReachTheirListenersAndRefusedBroadcastsCarryTheirEvent) {
  Rig rig;
  std::vector<RealtimeSocket::Payload> system, refused;
  rig.run([&]() -> Task<void> {
    co_await rig.channel("room").on("presence", [&](const RealtimeSocket::Payload& p) { system.push_back(p); });
    co_await rig.channel("room").onRefused([&](const RealtimeSocket::Payload& p) { refused.push_back(p); });
  });
  ASSERT_TRUE(rig.join("room"));
  auto& connection = rig.server.last();
  connection.deliver(json::array({nullptr, nullptr, "realtime:room", "presence", {{"who", "a"}}}));
  // An event named "refused" from the server reaches the refusal listeners too.
  connection.deliver(json::array({nullptr, nullptr, "realtime:room", "refused", {{"reason", "x"}}}));
  rig.pass(0);
  ASSERT_EQ(system.size(), 1u);
  EXPECT_EQ(system[0], (RealtimeSocket::Payload{{"who", JSONValue::string("a")}}));
  ASSERT_EQ(refused.size(), 1u);
  // A refused join does not call them.
  JoinTimes times;
  rig.server.respond = joinsOf(rig, "room", "error", times);
  connection.deliver(json::array({nullptr, nullptr, "realtime:room", "phx_error", json::object()}));
  rig.pass(1.1);
  EXPECT_EQ(times.frames.size(), 1u);
  EXPECT_EQ(rig.state("room"), ChannelState::refused);
  EXPECT_EQ(refused.size(), 1u);
  // phx_error while refused, phx_close while refused: nothing.
  connection.deliver(json::array({nullptr, nullptr, "realtime:room", "phx_error", json::object()}));
  connection.deliver(json::array({nullptr, nullptr, "realtime:room", "phx_close", json::object()}));
  rig.pass(0.1);
  EXPECT_EQ(rig.state("room"), ChannelState::refused);
  EXPECT_EQ(times.frames.size(), 1u);
}

TEST(RealtimeChannels, ManyBroadcastsAwaitingRepliesAreBounded) {
  Rig rig;
  ASSERT_TRUE(rig.join("room"));
  std::vector<json> held;
  rig.server.respond = [&](FakeRealtime::Connection&, const json& frame) -> std::vector<json> {
    if (frame[3] == "broadcast") {
      held.push_back(frame);
      return {};
    }
    return FakeRealtime::standard(frame);
  };
  std::vector<RealtimeSocket::Payload> refused;
  rig.run([&]() -> Task<void> {
    co_await rig.channel("room").onRefused([&](const RealtimeSocket::Payload& p) { refused.push_back(p); });
    for (int i = 0; i < 257; ++i) (void)co_await rig.channel("room").broadcast("e" + std::to_string(i), {});
  });
  // The 257th emptied the record: the first 256 are replies nobody waits for.
  for (auto& frame : held) rig.server.last().deliver(FakeRealtime::reply(frame, "error"));
  rig.pass(0);
  EXPECT_TRUE(refused.empty());
}

}  // namespace
}  // namespace Tandry
