// The debug console's realtime frame recorder and its inspector store: frames kept redacted and
// bounded, channel states read from the frames, owner generations, resets and the drain onto the
// main executor; and the console recorder's switch, owner and clearing driving it.

#include "Tandry/Console/ConsoleRecorder.hpp"
#include "Tandry/Console/RealtimeFrameRecorder.hpp"
#include "Tandry/Console/Redaction.hpp"

#include "support/RunTask.hpp"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace Tandry {
namespace {

using Direction = RealtimeFrameSink::Direction;
using Status = RealtimeChannelStatus;
using json = nlohmann::json;

TDRealtimeFrame frameOf(std::size_t inlineBytes, TDRealtimeFrame::Direction direction = TDRealtimeFrame::Direction::in) {
  TDRealtimeFrame frame;
  frame.id = UUID::random();
  frame.direction = direction;
  frame.bytes = static_cast<std::int64_t>(inlineBytes) + 1;
  frame.body = TDBodyRef{std::string(inlineBytes, 'x'), std::nullopt, static_cast<std::int64_t>(inlineBytes), false};
  return frame;
}

// Counts what observers were told.
struct ToldCounts {
  explicit ToldCounts(RealtimeInspectorStore& store) {
    store.observe([this](RealtimeInspectorStore::Field field) { ++count[field]; });
  }
  std::map<RealtimeInspectorStore::Field, int> count;
};

TEST(RealtimeInspectorStore, FramesAreBoundedByCountAndByBytesNewestKept) {
  RealtimeInspectorStore store;
  for (int i = 0; i < 501; ++i) store.append(frameOf(i == 0 ? 10 : 1));
  EXPECT_EQ(store.frames().size(), 500u);
  EXPECT_EQ(store.retainedBytes(), 500);
  EXPECT_EQ(store.framesIn(), 501);
  EXPECT_EQ(store.bytesIn(), 11 + 500 * 2);
  EXPECT_EQ(store.framesOut(), 0);

  RealtimeInspectorStore full;
  std::vector<UUID> ids;
  for (int i = 0; i < 32; ++i) {
    auto frame = frameOf(65'536, TDRealtimeFrame::Direction::out);
    ids.push_back(frame.id);
    full.append(frame);
  }
  EXPECT_EQ(full.frames().size(), 32u);
  EXPECT_EQ(full.retainedBytes(), RealtimeInspectorStore::byteBudget);
  full.append(frameOf(65'536, TDRealtimeFrame::Direction::out));
  EXPECT_EQ(full.frames().size(), 32u);
  EXPECT_EQ(full.frames().back().id, ids[1]);
  EXPECT_EQ(full.framesOut(), 33);
  // The newest is kept whatever its size, and pushes out everything older.
  full.append(frameOf(3 << 20));
  EXPECT_EQ(full.frames().size(), 1u);
  EXPECT_EQ(full.retainedBytes(), 3 << 20);
}

TEST(RealtimeInspectorStore, ChannelsSortedFirstJoinKeptAndReconnectsCounted) {
  RealtimeInspectorStore store;
  ToldCounts told(store);
  store.setChannel("b", Status::joining(), Date{1});
  store.setChannel("a", Status::joining(), Date{2});
  ASSERT_EQ(store.channels().size(), 2u);
  EXPECT_EQ(store.channels()[0].topic, "a");
  EXPECT_EQ(store.channels()[0].joinedAt, std::nullopt);
  store.setChannel("a", Status::joined(), Date{3});
  store.setChannel("a", Status::offline(), Date{4});
  store.setChannel("a", Status::joined(), Date{5});
  EXPECT_EQ(store.channels()[0].joinedAt, Date{3});
  store.setChannel("c", Status::joined(), Date{6});
  EXPECT_EQ(store.channels()[2].joinedAt, Date{6});
  // Setting the same status tells observers again.
  int before = told.count[RealtimeInspectorStore::Field::channels];
  store.setChannel("c", Status::joined(), Date{7});
  EXPECT_EQ(told.count[RealtimeInspectorStore::Field::channels], before + 1);

  store.opened("wss://a", Date{1});
  store.opened("wss://b", Date{2});
  EXPECT_EQ(store.connection()->reconnectCount, 1);
  EXPECT_EQ(store.connection()->url, "wss://b");
  store.clear();
  store.opened("wss://c", Date{3});
  EXPECT_EQ(store.connection()->reconnectCount, 0);
  // The same connection again tells nobody.
  int connections = told.count[RealtimeInspectorStore::Field::connection];
  store.setConnection(*store.connection());
  EXPECT_EQ(told.count[RealtimeInspectorStore::Field::connection], connections);

  RealtimeInspectorStore empty;
  ToldCounts quiet(empty);
  empty.clear();
  EXPECT_EQ(quiet.count.count(RealtimeInspectorStore::Field::retainedBytes), 0u);
  EXPECT_EQ(quiet.count.count(RealtimeInspectorStore::Field::framesIn), 0u);
  EXPECT_EQ(quiet.count.count(RealtimeInspectorStore::Field::connection), 0u);
  EXPECT_EQ(quiet.count[RealtimeInspectorStore::Field::frames], 1);
  EXPECT_TRUE(empty.frames().empty());
}

struct Tap {
  Tap() {
    recorder = RealtimeFrameRecorder::make(std::make_shared<RealtimeInspectorStore>(), [this] { return recording; },
                                           main.get_executor());
  }
  void drain() {
    main.restart();
    main.poll();
  }
  void frame(Direction direction, const json& frame, double at = 1, std::optional<std::uint64_t> owner = 0) {
    recorder->record(direction, frame.dump(), owner, Date{at});
  }
  RealtimeInspectorStore& store() { return *recorder->store(); }
  std::optional<TDRealtimeChannelInfo> channel(const std::string& topic) {
    for (auto& known : store().channels())
      if (known.topic == topic) return known;
    return std::nullopt;
  }

  boost::asio::io_context main;
  bool recording = true;
  std::shared_ptr<RealtimeFrameRecorder> recorder;
};

TEST(RealtimeFrameRecorder, JoinRepliesSetChannelStates) {
  struct Case {
    const char* what;
    json reply;
    Status status;
  };
  const std::vector<Case> cases{
      {"ok", {{"status", "ok"}, {"response", json::object()}}, Status::joined()},
      {"retryable reason", {{"status", "error"}, {"response", {{"reason", "unavailable"}}}}, Status::refused("unavailable", true)},
      {"other reason", {{"status", "error"}, {"response", {{"reason", "forbidden"}}}}, Status::refused("forbidden", false)},
      {"status only", {{"status", "error"}}, Status::refused("error", false)},
      {"neither", json::object(), Status::refused("refused", false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tap tap;
    tap.frame(Direction::out, {"5", "5", "realtime:room", "phx_join", json::object()}, 1);
    tap.drain();
    EXPECT_EQ(tap.channel("room")->status, Status::joining());
    // A push reply on the same join changes nothing.
    tap.frame(Direction::in, {"5", "7", "realtime:room", "phx_reply", {{"status", "ok"}}}, 2);
    tap.drain();
    EXPECT_EQ(tap.channel("room")->status, Status::joining());
    tap.frame(Direction::in, {"5", "5", "realtime:room", "phx_reply", c.reply}, 3);
    tap.drain();
    EXPECT_EQ(tap.channel("room")->status, c.status);
    EXPECT_EQ(tap.channel("room")->joinedAt, c.status.isCarrying() ? std::optional(Date{3}) : std::nullopt);
    // The join's entry is gone: a second reply changes nothing.
    tap.frame(Direction::in, {"5", "5", "realtime:room", "phx_reply", {{"status", "error"}}}, 4);
    tap.drain();
    EXPECT_EQ(tap.channel("room")->status, c.status);
    EXPECT_EQ(tap.store().frames().size(), 4u);
  }
}

TEST(RealtimeFrameRecorder, UnreadableFramesHeartbeatsLeavesClosesAndErrors) {
  Tap tap;
  tap.recorder->record(Direction::in, "hello", 0, Date{1});
  tap.frame(Direction::out, {nullptr, "1", "phoenix", "heartbeat", json::object()});
  tap.frame(Direction::out, {"2", "2", "realtime:a", "phx_join", json::object()});
  tap.frame(Direction::in, {"2", nullptr, "realtime:a", "phx_error", json::object()});
  tap.frame(Direction::out, {"3", "3", "realtime:b", "phx_join", json::object()});
  tap.frame(Direction::in, {"3", "3", "realtime:b", "phx_reply", {{"status", "ok"}}});
  tap.frame(Direction::in, {"3", nullptr, "realtime:b", "phx_close", json::object()});
  tap.frame(Direction::out, {"4", "4", "realtime:c", "phx_join", json::object()});
  tap.frame(Direction::out, {"4", "5", "realtime:c", "phx_leave", json::object()});
  tap.drain();
  const auto& frames = tap.store().frames();
  ASSERT_EQ(frames.size(), 9u);
  EXPECT_EQ(frames.back().topic, "?");
  EXPECT_EQ(frames.back().event, "?");
  EXPECT_EQ(frames.back().bytes, 5);
  EXPECT_EQ(frames.back().body->inlineBytes, "hello");
  ASSERT_EQ(tap.store().channels().size(), 3u);
  EXPECT_EQ(tap.channel("a")->status, Status::joining());
  EXPECT_EQ(tap.channel("b")->status, Status::idle());
  EXPECT_EQ(tap.channel("c")->status, Status::idle());
  EXPECT_FALSE(tap.channel("phoenix"));
  EXPECT_EQ(tap.store().framesOut(), 5);
  EXPECT_EQ(tap.store().framesIn(), 4);
}

TEST(RealtimeFrameRecorder, BodiesAreRedactedAndCutWithTheirSizeKept) {
  Tap tap;
  json secret = {"1", "1", "realtime:room", "phx_join", {{"access_token", "eyJhbGciOi.eyJzdWIi.c2ln"}}};
  tap.frame(Direction::out, secret);
  const std::string text = json::array({nullptr, nullptr, "realtime:room", "broadcast",
                                        {{"event", "e"}, {"payload", {{"b", std::string(70'000, 'y')}}}}})
                               .dump();
  tap.recorder->record(Direction::in, text, std::nullopt, Date{2});
  tap.drain();
  const auto& big = tap.store().frames().front();
  auto redacted = redactedJSON(text);
  ASSERT_GT(redacted.size(), 65'536u);
  EXPECT_EQ(big.bytes, static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(big.body->size, static_cast<std::int64_t>(redacted.size()));
  EXPECT_TRUE(big.body->truncated);
  EXPECT_EQ(*big.body->inlineBytes, redacted.substr(0, 65'536));
  EXPECT_FALSE(big.body->blobKey);
  // A cut body holds only what it counts, however long the frame was.
  {
    Tap huge;
    huge.recorder->record(Direction::in, json::array({nullptr, nullptr, "realtime:room", "broadcast",
                                                      {{"event", "e"}, {"payload", std::string(1'000'000, 'y')}}})
                                             .dump(),
                          std::nullopt, Date{2});
    huge.drain();
    const auto& kept = *huge.store().frames().front().body;
    EXPECT_TRUE(kept.truncated);
    EXPECT_EQ(kept.inlineBytes->size(), 65'536u);
    EXPECT_LT(kept.inlineBytes->capacity(), 2 * 65'536u);
  }
  const auto& join = tap.store().frames().back();
  EXPECT_EQ(join.body->inlineBytes->find("eyJ"), std::string::npos) << *join.body->inlineBytes;
  EXPECT_NE(join.body->inlineBytes->find("***"), std::string::npos);
  EXPECT_FALSE(join.body->truncated);
  EXPECT_EQ(join.bytes, static_cast<std::int64_t>(secret.dump().size()));
  EXPECT_EQ(tap.store().retainedBytes(),
            static_cast<std::int64_t>(65'536 + join.body->inlineBytes->size()));

  // A frame the socket parsed already is kept as its text would be: secrets, a key and value
  // pair, personal data, and more keys than the console remembers between frames (asked twice).
  json pairs = json::array({json{{"key", "api_key"}, {"value", "v1"}}, json{{"key", "color"}, {"value", "red"}}});
  json keys = json::object();
  for (int index = 0; index < 700; ++index) keys["k" + std::to_string(index) + (index % 2 ? "_token" : "_name")] = "v";
  json deep = "x";
  for (int level = 0; level < 600; ++level) deep = json::array({deep});
  auto broadcast = [](json payload) {
    return json::array({nullptr, nullptr, "realtime:room", "broadcast", {{"event", "e"}, {"payload", payload}}})
        .dump();
  };
  const std::vector<std::string> texts = {
      secret.dump(), text, broadcast(pairs), broadcast({{"note", "ann@example.com"}, {"n", "+44 20 7946 0958"}}),
      broadcast(keys), broadcast(keys)};
  for (const auto& text : texts) {
    Tap once, parsed;
    once.recorder->record(Direction::out, text, 0, Date{3});
    parsed.recorder->recordParsed(Direction::out, text, json::parse(text), 0, Date{3});
    once.drain();
    parsed.drain();
    auto a = once.store().frames().front(), b = parsed.store().frames().front();
    b.id = a.id;
    EXPECT_EQ(a, b);
    EXPECT_EQ(once.store().channels(), parsed.store().channels());
  }
  auto pairsKept = redactedJSON(broadcast(pairs));
  EXPECT_NE(pairsKept.find(R"({"key":"api_key","value":"***"})"), std::string::npos) << pairsKept;
  EXPECT_NE(pairsKept.find(R"({"key":"color","value":"red"})"), std::string::npos) << pairsKept;
  auto keysKept = redactedJSONDocument(json::parse(broadcast(keys)));
  EXPECT_EQ(keysKept, redactedJSONDocument(json::parse(broadcast(keys))));
  std::size_t hidden = 0;
  for (auto at = keysKept.find(R"(_token":"***")"); at != std::string::npos; at = keysKept.find(R"(_token":"***")", at + 1))
    ++hidden;
  EXPECT_EQ(hidden, 350u);
  EXPECT_EQ(keysKept.find(R"(_name":"***")"), std::string::npos);
  // Nested too deep to walk, a document is written back and redacted as text.
  EXPECT_EQ(redactedJSONDocument(deep), redactedJSON(deep.dump()));
  EXPECT_EQ(redactedJSONDocument(json::array({deep, "ann@example.com"})),
            Redaction::redactedBodyText(json::array({deep, "ann@example.com"}).dump()));
}

TEST(RealtimeFrameRecorder, ClosesTakeCarriedChannelsOffline) {
  Tap tap;
  tap.recorder->opened("wss://user:pw@h.example/realtime/v1/websocket?vsn=2.0.0&apikey=sk_live_secret", 0, Date{1});
  tap.frame(Direction::out, {"1", "1", "realtime:a", "phx_join", json::object()});
  tap.frame(Direction::in, {"1", "1", "realtime:a", "phx_reply", {{"status", "ok"}}});
  tap.frame(Direction::out, {"2", "2", "realtime:b", "phx_join", json::object()});
  tap.frame(Direction::out, {"3", "3", "realtime:c", "phx_join", json::object()});
  tap.frame(Direction::in, {"3", "3", "realtime:c", "phx_reply", {{"status", "error"}}});
  tap.drain();
  EXPECT_EQ(tap.store().connection()->state, Status::joined());
  EXPECT_EQ(tap.store().connection()->url.find("pw"), std::string::npos) << tap.store().connection()->url;
  EXPECT_EQ(tap.store().connection()->url.find("sk_live_secret"), std::string::npos);
  tap.recorder->closed("closed (1006)", 0, Date{9});
  tap.drain();
  EXPECT_EQ(tap.channel("a")->status, Status::offline());
  EXPECT_EQ(tap.channel("b")->status, Status::offline());
  EXPECT_EQ(tap.channel("c")->status, Status::refused("error", false));
  EXPECT_EQ(tap.store().connection()->state, Status::offline());
  EXPECT_EQ(tap.store().connection()->closedAt, Date{9});
  EXPECT_EQ(tap.store().connection()->closeReason, "closed (1006)");
  // The close forgot the joins: a late reply changes nothing. A close without a connection neither.
  tap.frame(Direction::in, {"2", "2", "realtime:b", "phx_reply", {{"status", "ok"}}});
  tap.drain();
  EXPECT_EQ(tap.channel("b")->status, Status::offline());
  Tap bare;
  bare.recorder->closed(std::nullopt, 0, Date{1});
  bare.drain();
  EXPECT_FALSE(bare.store().connection());
}

TEST(RealtimeFrameRecorder, StoppedRestartedResetAndFlushed) {
  Tap tap;
  // Nothing while the console is stopped, not even the join's entry.
  tap.recording = false;
  tap.frame(Direction::out, {"1", "1", "realtime:a", "phx_join", json::object()});
  tap.recorder->opened("wss://h", 0, Date{1});
  tap.recorder->closed("dropped", 0, Date{1});
  EXPECT_EQ(tap.recorder->pendingCount(), 0u);
  tap.recording = true;
  tap.frame(Direction::in, {"1", "1", "realtime:a", "phx_reply", {{"status", "ok"}}});
  tap.drain();
  EXPECT_EQ(tap.store().frames().size(), 1u);
  EXPECT_TRUE(tap.store().channels().empty());
  EXPECT_FALSE(tap.store().connection());

  // A restart: the next drain empties the store; the old generation is dropped, none passes.
  tap.frame(Direction::out, {"2", "2", "realtime:b", "phx_join", json::object()});
  tap.drain();
  tap.recorder->restart();
  EXPECT_EQ(tap.recorder->ownerGeneration(), 1u);
  tap.frame(Direction::in, {"2", "2", "realtime:b", "phx_reply", {{"status", "ok"}}}, 1, 0);
  tap.recorder->opened("wss://old", 0, Date{1});
  tap.drain();
  EXPECT_TRUE(tap.store().frames().empty());
  EXPECT_TRUE(tap.store().channels().empty());
  EXPECT_FALSE(tap.store().connection());
  tap.frame(Direction::in, {nullptr, nullptr, "realtime:b", "broadcast", {{"event", "e"}}}, 1, std::nullopt);
  tap.frame(Direction::in, {nullptr, nullptr, "realtime:b", "broadcast", {{"event", "e"}}}, 1, 1);
  tap.drain();
  EXPECT_EQ(tap.store().frames().size(), 2u);

  // A flush while a drain is scheduled applies at once; the drain then finds nothing.
  tap.frame(Direction::in, {nullptr, nullptr, "realtime:b", "broadcast", {{"event", "e"}}}, 1, 1);
  tap.recorder->flush();
  EXPECT_EQ(tap.store().frames().size(), 3u);
  EXPECT_EQ(tap.recorder->pendingCount(), 0u);
  tap.drain();
  EXPECT_EQ(tap.store().frames().size(), 3u);

  // A reset drops what is queued and empties the store; later frames keep the generation.
  tap.frame(Direction::in, {nullptr, nullptr, "realtime:b", "broadcast", {{"event", "e"}}}, 1, 1);
  tap.recorder->reset();
  EXPECT_TRUE(tap.store().frames().empty());
  EXPECT_EQ(tap.store().framesIn(), 0);
  tap.drain();
  EXPECT_TRUE(tap.store().frames().empty());
  EXPECT_EQ(tap.recorder->ownerGeneration(), 1u);
  tap.frame(Direction::in, {nullptr, nullptr, "realtime:b", "broadcast", {{"event", "e"}}}, 1, 1);
  tap.drain();
  EXPECT_EQ(tap.store().frames().size(), 1u);
}

TEST(RealtimeFrameRecorder, TheConsoleSwitchOwnerAndClearDriveIt) {
  namespace fs = std::filesystem;
  auto root = fs::temp_directory_path() / ("console-realtime-" + UUID::random().text());
  fs::create_directories(root);
  boost::asio::io_context main;
  ConsoleRecorder::Options options;
  options.main = main.get_executor();
  auto console = ConsoleRecorder::make(root.string(), "p.tandry.example", options);
  auto drain = [&] {
    main.restart();
    main.poll();
  };
  auto frames = console->realtime();
  auto broadcast = json::array({nullptr, nullptr, "realtime:r", "broadcast", {{"event", "e"}}}).dump();
  frames->record(Direction::in, broadcast, frames->ownerGeneration(), Date{1});
  drain();
  EXPECT_EQ(frames->store()->frames().size(), 1u);
  console->setRecording(false);
  frames->record(Direction::in, broadcast, frames->ownerGeneration(), Date{1});
  drain();
  EXPECT_EQ(frames->store()->frames().size(), 1u);
  console->setRecording(true);

  // The first owner keeps the frames; another one restarts the recorder.
  console->setOwner("u1");
  drain();
  EXPECT_EQ(frames->ownerGeneration(), 0u);
  EXPECT_EQ(frames->store()->frames().size(), 1u);
  console->setOwner("u2");
  drain();
  EXPECT_EQ(frames->ownerGeneration(), 1u);
  EXPECT_TRUE(frames->store()->frames().empty());

  frames->record(Direction::in, broadcast, 1, Date{1});
  drain();
  EXPECT_EQ(frames->store()->frames().size(), 1u);
  Testing::runTask([&]() -> Runtime::Task<void> { co_await console->clear(); });
  drain();
  EXPECT_TRUE(frames->store()->frames().empty());
  EXPECT_EQ(frames->ownerGeneration(), 1u);
  console->waitIdle(std::chrono::seconds(20));
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace Tandry
