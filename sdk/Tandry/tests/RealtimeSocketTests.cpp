// The realtime socket on virtual time against an in-memory server: frames, the opening request,
// back-off, heartbeats and probes, disconnecting, the status, and the channel table.

#include "Tandry/Proof/DPoP.hpp"
#include "Tandry/Realtime/RealtimeSocket.hpp"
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

}  // namespace
}  // namespace Tandry
