#include "Tandry/Auth/Auth.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Console/ConsoleCoding.hpp"
#include "Tandry/Console/ConsoleDiskQueue.hpp"
#include "Tandry/Console/ConsoleEvent.hpp"
#include "Tandry/Console/ConsoleExchangeAdapter.hpp"
#include "Tandry/Console/ConsoleFolder.hpp"
#include "Tandry/Console/ConsoleCurlCapture.hpp"
#include "Tandry/Console/ConsoleRecorder.hpp"
#include "Tandry/Console/Redaction.hpp"
#include "Tandry/Console/Debug.hpp"
#include "Tandry/Console/TDDebugSession.hpp"
#include "Tandry/HTTP/NetworkSamples.hpp"
#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/SHA256.hpp"

#include "support/BackendFixture.hpp"
#include "support/IdleExecutor.hpp"
#include "support/RunTask.hpp"
#include "support/SignInParts.hpp"
#include "support/Tokens.hpp"

#include <boost/asio/steady_timer.hpp>
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace Tandry {
namespace {

using Testing::runTask;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Keeps the events it receives; may act inside `receive`.
class Collecting : public ConsoleSink {
 public:
  void receive(const ConsoleEvent& event) override {
    events.withLock([&](auto& kept) { kept.push_back(event); });
    if (react) react(event);
  }
  std::vector<ConsoleEvent> seen() {
    return events.withLock([](auto& kept) { return kept; });
  }
  std::vector<ConsoleEvent::Kind> kinds() {
    std::vector<ConsoleEvent::Kind> list;
    for (const auto& event : seen()) list.push_back(event.kind);
    return list;
  }
  Locked<std::vector<ConsoleEvent>> events;
  std::function<void(const ConsoleEvent&)> react;
};

TDLogEntry entry(std::string message) {
  TDLogEntry made;
  made.id = UUID::random();
  made.label = "app";
  made.message = std::move(message);
  return made;
}

using Kind = ConsoleEvent::Kind;

// ---- the bus

TEST(ConsoleEventBus, DeliversOncePerSinkAndLetsSinksChangeTheBusFromInside) {
  ConsoleEventBus bus;
  bus.record(ConsoleEvent::cleared());  // no sinks: nothing happens
  auto twice = std::make_shared<Collecting>();
  bus.add(twice);
  bus.add(twice);
  bus.remove(nullptr);  // never added
  auto leaving = std::make_shared<Collecting>();
  leaving->react = [&](const ConsoleEvent&) { bus.remove(leaving.get()); };
  bus.add(leaving);
  auto echoing = std::make_shared<Collecting>();
  echoing->react = [&](const ConsoleEvent& event) {
    if (event.kind == Kind::message) bus.record(ConsoleEvent::cleared());
  };
  bus.add(echoing);

  bus.record(ConsoleEvent::message(entry("one")));
  bus.record(ConsoleEvent::networkStarted(TDNetworkRecord{}));

  // The nested `cleared` reached every sink before the outer call returned; a sink that comes
  // before the echoing one in the bus's order hears it after the message, one after it before.
  const auto heard = twice->kinds();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_THAT(std::vector<Kind>(heard.begin(), heard.begin() + 2),
              ::testing::UnorderedElementsAre(Kind::message, Kind::cleared));
  EXPECT_EQ(heard[2], Kind::networkStarted);
  EXPECT_EQ(echoing->kinds(), (std::vector<Kind>{Kind::message, Kind::cleared, Kind::networkStarted}));
  // The sink that removed itself got the event being delivered, never a later one.
  EXPECT_EQ(leaving->kinds().front(), Kind::message);
  EXPECT_THAT(leaving->kinds(), Not(::testing::Contains(Kind::networkStarted)));
}

TEST(ConsoleEventBus, ASinkThatThrowsIsLoggedOnceAndTheOthersStillHear) {
  class Throwing : public ConsoleSink {
    void receive(const ConsoleEvent&) override { throw std::runtime_error("no"); }
  };
  std::vector<std::string> lines;
  std::mutex mutex;
  auto previous = SystemLog::setSink([&](SystemLog::Level, std::string_view category, std::string_view message) {
    std::lock_guard guard(mutex);
    if (category == "console") lines.emplace_back(message);
  });
  ConsoleEventBus bus;
  auto before = std::make_shared<Collecting>();
  auto after = std::make_shared<Collecting>();
  bus.add(before);
  bus.add(std::make_shared<Throwing>());
  bus.add(after);
  bus.record(ConsoleEvent::cleared());
  bus.record(ConsoleEvent::cleared());
  SystemLog::setSink(previous);
  EXPECT_EQ(before->seen().size(), 2u);
  EXPECT_EQ(after->seen().size(), 2u);
  EXPECT_EQ(lines.size(), 1u);
}

// ---- the disk queue over a scripted store

// Writes nothing; keeps what it was asked in order, and holds its first call until let go.
class ScriptedStore : public ConsoleDiskStore {
 public:
  ScriptedStore() {
    auto [stream, continuation] = Runtime::AsyncStream<bool>::make();
    gate_ = std::make_shared<Runtime::AsyncStream<bool>>(std::move(stream));
    release_ = std::make_shared<Runtime::AsyncStream<bool>::Continuation>(continuation);
  }
  void holdFirstCall() { holding_ = true; }
  void letGo() { release_->yield(true); }

  Runtime::Task<void> beginLaunch(ConsoleSession, bool sweep) override {
    co_await note(sweep ? "launch sweep" : "launch");
  }
  Runtime::Task<std::vector<ConsoleStoredRecord>> append(std::vector<ConsoleStoredRecord> records, UUID) override {
    std::string line = "append";
    for (const auto& record : records) line += " " + (record.message ? record.message->message : "exchange");
    co_await note(line);
    co_return records;
  }
  Runtime::Task<std::string> writeBlob(std::string key, std::string bytes) override {
    co_await note("blob " + key);
    co_return bytes;
  }
  Runtime::Task<bool> claim(std::string userId) override {
    co_await note("claim " + userId);
    co_return userId == wipesFor;
  }
  Runtime::Task<void> clearAll() override { co_await note("clear all"); }
  Runtime::Task<void> registerSession(ConsoleSession) override { co_await note("register"); }

  std::vector<std::string> calls() {
    return journal_.withLock([](auto& kept) { return kept; });
  }
  std::string wipesFor;

 private:
  Runtime::Task<void> note(std::string line) {
    journal_.withLock([&](auto& kept) { kept.push_back(std::move(line)); });
    if (holding_.exchange(false)) co_await gate_->next();
  }
  Locked<std::vector<std::string>> journal_;
  std::atomic<bool> holding_ = false;
  std::shared_ptr<Runtime::AsyncStream<bool>> gate_;
  std::shared_ptr<Runtime::AsyncStream<bool>::Continuation> release_;
};

ConsoleStoredRecord storedRecord(std::string message) { return ConsoleStoredRecord::of(entry(std::move(message))); }

// Waits on this thread until the store has noted `count` calls.
void waitForCalls(ScriptedStore& store, std::size_t count) {
  for (int i = 0; i < 2000 && store.calls().size() < count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(ConsoleDiskQueue, JoinsRecordsOfABatchAndKeepsTheirPlaceAmongOtherOperations) {
  auto store = std::make_shared<ScriptedStore>();
  auto queue = std::make_shared<ConsoleDiskQueue>(store, ConsoleSession::current("0.20.0"));
  store->holdFirstCall();
  queue->enqueue(ConsoleDiskQueue::Launch{true});
  waitForCalls(*store, 1);
  // Queued while the launch is held: one batch.
  for (int i = 0; i < 10; ++i) queue->enqueue(storedRecord("r" + std::to_string(i)));
  queue->enqueue(ConsoleDiskQueue::Blob{"k", "bytes"});
  queue->enqueue(storedRecord("after"));
  // The bus's events: only completed exchanges and entries reach the store.
  queue->receive(ConsoleEvent::networkStarted(TDNetworkRecord{}));
  queue->receive(ConsoleEvent::cleared());
  queue->receive(ConsoleEvent::networkCompleted(TDNetworkRecord{}));
  queue->receive(ConsoleEvent::message(entry("told")));
  store->letGo();
  EXPECT_EQ(queue->waitIdle(std::chrono::seconds(20)), 0u);
  EXPECT_THAT(store->calls(), ElementsAre("launch sweep", "append r0 r1 r2 r3 r4 r5 r6 r7 r8 r9", "blob k",
                                          "append after exchange told"));
}

TEST(ConsoleDiskQueue, FlushedReturnsAtOnceWhenIdleAndDuringADrainOnlyAfterLaterOperations) {
  auto store = std::make_shared<ScriptedStore>();
  auto queue = std::make_shared<ConsoleDiskQueue>(store, ConsoleSession::current("0.20.0"));
  runTask([&]() -> Runtime::Task<void> { co_await queue->flushed(); });
  EXPECT_TRUE(store->calls().empty());

  store->holdFirstCall();
  queue->enqueue(storedRecord("first"));
  waitForCalls(*store, 1);
  std::atomic<bool> flushed = false;
  std::thread waiter([&] {
    runTask([&]() -> Runtime::Task<void> { co_await queue->flushed(); });
    flushed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  queue->enqueue(storedRecord("later"));
  EXPECT_FALSE(flushed);
  store->letGo();
  waiter.join();
  EXPECT_THAT(store->calls(), ElementsAre("append first", "append later"));
}

TEST(ConsoleDiskQueue, AnOwnerWipesAndCallsItsActionOnlyWhenTheClaimSaysSo) {
  auto store = std::make_shared<ScriptedStore>();
  store->wipesFor = "other";
  auto queue = std::make_shared<ConsoleDiskQueue>(store, ConsoleSession::current("0.20.0"));
  std::atomic<int> wiped = 0;
  queue->enqueue(storedRecord("a"));
  queue->enqueue(ConsoleDiskQueue::Owner{"same", [&] { ++wiped; }});
  queue->enqueue(ConsoleDiskQueue::Owner{"other", [&] { ++wiped; }});
  queue->enqueue(ConsoleDiskQueue::Clear{});
  EXPECT_EQ(queue->waitIdle(std::chrono::seconds(20)), 0u);
  EXPECT_THAT(store->calls(), ElementsAre("append a", "claim same", "claim other", "clear all", "register",
                                          "clear all", "register"));
  EXPECT_EQ(wiped, 1);
}

TEST(ConsoleDiskQueue, WaitingPastItsTimeSaysHowManyOperationsAreLeft) {
  auto store = std::make_shared<ScriptedStore>();
  auto queue = std::make_shared<ConsoleDiskQueue>(store, ConsoleSession::current("0.20.0"));
  store->holdFirstCall();
  queue->enqueue(storedRecord("held"));
  waitForCalls(*store, 1);
  queue->enqueue(storedRecord("one"));
  queue->enqueue(ConsoleDiskQueue::Clear{});
  EXPECT_EQ(queue->waitIdle(std::chrono::milliseconds(20)), 3u);
  store->letGo();
  EXPECT_EQ(queue->waitIdle(std::chrono::seconds(20)), 0u);
}

// ---- the exchange adapter

// An adapter over a switch and an epoch of its own, keeping what it emits and the blobs it writes.
struct AdapterRig {
  explicit AdapterRig(std::string label = "tandry", std::optional<std::string> host = "p.tandry.example") {
    ConsoleExchangeAdapter::Hooks hooks;
    hooks.isRecording = [this] { return recording.load(); };
    hooks.currentEpoch = [this] { return epoch.load(); };
    hooks.deliver = [this](const ConsoleEvent& event, long long at) {
      if (recording && at == epoch) events.withLock([&](auto& kept) { kept.push_back(event); });
    };
    hooks.writeBlob = [this](std::string key, std::string, long long at, std::function<void(std::string)>) {
      if (at == epoch) blobs.withLock([&](auto& kept) { kept.push_back(key); });
    };
    adapter = std::make_shared<ConsoleExchangeAdapter>(ConsoleStorageLimits{}, std::move(label), std::move(host),
                                                       std::move(hooks));
  }
  std::vector<ConsoleEvent> seen() {
    return events.withLock([](auto& kept) { return kept; });
  }
  std::atomic<bool> recording = true;
  std::atomic<long long> epoch = 0;
  Locked<std::vector<ConsoleEvent>> events;
  Locked<std::vector<std::string>> blobs;
  std::shared_ptr<ConsoleExchangeAdapter> adapter;
};

NetworkExchangeStart startOf(std::string url, std::optional<std::string> body = std::nullopt,
                             std::map<std::string, std::string> headers = {},
                             TDNetworkTaskKind kind = TDNetworkTaskKind::data) {
  return NetworkExchangeStart{UUID::random().text(), "POST", *URL::parse(url), std::move(headers), std::move(body),
                              kind, Date{1'800'000'000}, std::nullopt};
}

NetworkExchangeEnd endOf(const std::string& id, std::optional<int> status, std::optional<std::string> body = std::nullopt,
                         std::map<std::string, std::string> headers = {}) {
  return NetworkExchangeEnd{id, status, std::move(headers), std::move(body), std::nullopt, 0.25, "req-1", std::nullopt};
}

TEST(ConsoleExchangeAdapter, CategoriesByKindLabelHostAndPath) {
  const struct {
    std::string label;
    std::optional<std::string> host;
    std::string url;
    TDNetworkTaskKind kind;
    TDNetworkCategory category;
  } cases[] = {
      {"tandry", "p.tandry.example", "https://other.example/ws", TDNetworkTaskKind::webSocket, TDNetworkCategory::realtime},
      {"app", "p.tandry.example", "https://p.tandry.example/auth/login", TDNetworkTaskKind::data, TDNetworkCategory::app},
      {"", "p.tandry.example", "https://p.tandry.example/auth/login", TDNetworkTaskKind::data, TDNetworkCategory::app},
      {"Tandry", "p.tandry.example", "https://p.tandry.example/auth/login", TDNetworkTaskKind::data,
       TDNetworkCategory::app},
      {"tandry", "p.tandry.example", "https://p.tandry.example/auth/login", TDNetworkTaskKind::data,
       TDNetworkCategory::auth},
      {"tandry", "p.tandry.example", "https://machine.example/auth/login", TDNetworkTaskKind::data,
       TDNetworkCategory::backend},
      {"tandry", std::nullopt, "https://machine.example/auth/login", TDNetworkTaskKind::data, TDNetworkCategory::auth},
  };
  for (const auto& c : cases) {
    AdapterRig rig(c.label, c.host);
    auto start = startOf(c.url, std::nullopt, {}, c.kind);
    rig.adapter->started(start);
    auto events = rig.seen();
    ASSERT_EQ(events.size(), 1u) << c.url;
    EXPECT_EQ(events[0].record->category, c.category) << c.label << " " << c.url;
  }
}

TEST(ConsoleExchangeAdapter, KeepsOrDeclinesBodiesByTheirSizeTypeEncodingAndFirstBytes) {
  const ConsoleStorageLimits limits;
  const std::string exact(static_cast<std::size_t>(limits.bodyMaxBytes), 'a');
  const struct {
    std::string body;
    std::map<std::string, std::string> headers;
    bool request;
    bool kept;
  } cases[] = {
      {exact, {}, true, true},
      {exact + "a", {}, true, false},
      {"x", {{"content-type", "Multipart/Form-Data; boundary=b"}}, false, false},
      {"x", {{"Content-Encoding", "GZIP"}}, true, false},
      {"x", {{"Content-Encoding", "IdEnTiTy"}}, true, true},
      {"x", {{"Content-Encoding", "gzip"}}, false, true},
      {"\x1f", {}, true, true},
      {"\x1f\x8b rest", {}, false, false},
      {"\x78\x9c rest", {}, false, false},
      {"\x78\x01 rest", {}, true, false},
      {"\x78\xda rest", {}, true, false},
      {std::string("\x78\x00 rest", 7), {}, true, true},
      {"", {}, true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConsoleExchangeAdapter::keepsBody(c.body, c.headers, c.request, limits), c.kept)
        << c.body.substr(0, 8) << " request " << c.request;
}

TEST(ConsoleExchangeAdapter, RecordsRedactedBodiesInlineAsBlobsOrByTheirSize) {
  AdapterRig rig;
  const std::string secret = R"({"password":"hunter2","email":"ada@example.com","n":1})";
  auto small = startOf("https://p.tandry.example/x?token=abc", secret, {{"Authorization", "Bearer abc"}});
  rig.adapter->started(small);
  rig.adapter->ended(endOf(small.id, 200, std::string(40000, 'b'), {{"content-type", "text/plain"}}));
  auto declined = startOf("https://p.tandry.example/y", std::string(5242881, 'c'));
  rig.adapter->started(declined);
  rig.adapter->ended(endOf(declined.id, 201, std::string()));
  auto none = startOf("https://p.tandry.example/z");
  rig.adapter->started(none);
  rig.adapter->ended(endOf(none.id, std::nullopt));

  auto events = rig.seen();
  ASSERT_EQ(events.size(), 6u);
  const auto& first = *events[1].record;
  EXPECT_EQ(events[1].kind, Kind::networkCompleted);
  EXPECT_EQ(first.id, events[0].record->id);
  EXPECT_EQ(first.id.text(), small.id);
  EXPECT_EQ(first.requestHeaders.at("Authorization"), "***");
  EXPECT_THAT(first.url, Not(HasSubstr("abc")));
  ASSERT_TRUE(first.requestBody && first.requestBody->inlineBytes);
  EXPECT_THAT(*first.requestBody->inlineBytes, Not(HasSubstr("hunter2")));
  EXPECT_THAT(*first.requestBody->inlineBytes, Not(HasSubstr("ada@example.com")));
  ASSERT_TRUE(first.responseBody && first.responseBody->blobKey);
  EXPECT_EQ(first.responseBody->size, 40000);
  EXPECT_THAT(rig.blobs.withLock([](auto& kept) { return kept; }), ElementsAre(*first.responseBody->blobKey));
  EXPECT_EQ(first.state, TDNetworkState::success);
  EXPECT_EQ(first.requestId, "req-1");
  EXPECT_EQ(first.duration, 0.25);

  const auto& cut = *events[3].record;
  EXPECT_EQ(cut.requestBody, (TDBodyRef{std::string(), std::nullopt, 5242881, true}));
  EXPECT_EQ(cut.responseBody, TDBodyRef::empty());
  const auto& bare = *events[5].record;
  EXPECT_FALSE(bare.requestBody);
  EXPECT_FALSE(bare.responseBody);
  EXPECT_EQ(bare.state, TDNetworkState::pending);
}

// A capture begun ahead (its costly part on another thread, or where the record is made when there
// is no such thread) answers what `capture` does and writes the same blobs; the bytes come back to
// the caller once a body is kept, and a capture finished after recording stopped keeps nothing.
TEST(ConsoleExchangeAdapter, ACaptureBegunAheadAnswersAsCaptureDoes) {
  const std::map<std::string, std::string> json = {{"content-type", "application/json"}};
  const std::optional<std::string> bodies[] = {std::nullopt,
                                               std::string(),
                                               std::string(R"({"password":"hunter2","n":1})"),
                                               std::string(40000, 'b'),
                                               std::string(5242881, 'c'),
                                               std::string("\x1f\x8b compressed")};
  for (bool offloaded : {false, true}) {
    AdapterRig plain;
    AdapterRig ahead;
    ConsoleExchangeAdapter::Hooks hooks;
    hooks.isRecording = [&] { return ahead.recording.load(); };
    hooks.currentEpoch = [&] { return ahead.epoch.load(); };
    // As the disk queue does, the bytes go back once written.
    hooks.writeBlob = [&](std::string key, std::string bytes, long long, std::function<void(std::string)> spent) {
      ahead.blobs.withLock([&](auto& kept) { kept.push_back(key); });
      if (spent) spent(std::move(bytes));
    };
    std::vector<std::thread> threads;
    if (offloaded) hooks.offload = [&](std::function<void()> work) { threads.emplace_back(std::move(work)); };
    auto adapter = std::make_shared<ConsoleExchangeAdapter>(ConsoleStorageLimits{}, "app", std::nullopt, hooks);
    for (const auto& body : bodies) {
      std::optional<std::string> given;
      auto pending = adapter->beginCapture(body, json, false, [&](std::string bytes) { given = std::move(bytes); });
      const auto got = adapter->finishCapture(std::move(pending), 0);
      EXPECT_EQ(got, plain.adapter->capture(body, json, false, 0)) << offloaded << " " << (body ? body->size() : 0);
      for (auto& thread : threads) thread.join();
      threads.clear();
      if (got && (got->inlineBytes || got->blobKey) && !got->truncated) {
        EXPECT_EQ(given, body);
      }
    }
    EXPECT_EQ(ahead.blobs.withLock([](auto& kept) { return kept; }),
              plain.blobs.withLock([](auto& kept) { return kept; }));
    EXPECT_EQ(ahead.blobs.withLock([](auto& kept) { return kept.size(); }), 1u);
    // Recording stopped between the two steps.
    auto pending = adapter->beginCapture(std::string(40000, 'd'), json, false);
    ahead.recording = false;
    EXPECT_FALSE(adapter->finishCapture(std::move(pending), 0));
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ahead.blobs.withLock([](auto& kept) { return kept.size(); }), 1u);
  }
}

TEST(ConsoleExchangeAdapter, StatesFollowTheStatusAndTheError) {
  const struct {
    std::optional<int> status;
    bool error;
    TDNetworkState state;
  } cases[] = {
      {100, false, TDNetworkState::success}, {399, false, TDNetworkState::success},
      {400, false, TDNetworkState::failure}, {99, false, TDNetworkState::failure},
      {200, true, TDNetworkState::failure},  {std::nullopt, false, TDNetworkState::pending},
  };
  for (const auto& c : cases) {
    AdapterRig rig;
    auto start = startOf("https://p.tandry.example/x");
    rig.adapter->started(start);
    auto end = endOf(start.id, c.status);
    if (c.error)
      end.error = NetworkFailure{boost::asio::error::connection_refused, "refused for ada@example.com", false};
    rig.adapter->ended(end);
    auto events = rig.seen();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].record->state, c.state);
    if (c.error) {
      EXPECT_EQ(events[1].record->errorDomain, "system");
      EXPECT_EQ(events[1].record->errorCode, ECONNREFUSED);
      EXPECT_THAT(*events[1].record->errorDescription, Not(HasSubstr("ada@example.com")));
    }
  }
}

TEST(ConsoleExchangeAdapter, FollowsTheRecordingSwitchAndTheEpochs) {
  // Started while off: nothing at its end, even with recording on again.
  {
    AdapterRig rig;
    rig.recording = false;
    auto start = startOf("https://p.tandry.example/x");
    rig.adapter->started(start);
    rig.recording = true;
    rig.adapter->ended(endOf(start.id, 200));
    EXPECT_TRUE(rig.seen().empty());
  }
  // A clear between start and end: started published, no completion and no blob of its answer.
  {
    AdapterRig rig;
    auto start = startOf("https://p.tandry.example/x");
    rig.adapter->started(start);
    rig.epoch = 1;
    rig.adapter->ended(endOf(start.id, 200, std::string(40000, 'b')));
    auto events = rig.seen();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::networkStarted);
    EXPECT_TRUE(rig.blobs.withLock([](auto& kept) { return kept.empty(); }));
  }
  // A start carrying an older epoch: nothing at all.
  {
    AdapterRig rig;
    rig.epoch = 2;
    auto start = startOf("https://p.tandry.example/x");
    start.epoch = 1;
    rig.adapter->started(start);
    rig.adapter->ended(endOf(start.id, 200));
    EXPECT_TRUE(rig.seen().empty());
  }
  // Turned off after the start: the end is dropped.
  {
    AdapterRig rig;
    auto start = startOf("https://p.tandry.example/x");
    rig.adapter->started(start);
    rig.recording = false;
    rig.adapter->ended(endOf(start.id, 200));
    ASSERT_EQ(rig.seen().size(), 1u);
    EXPECT_EQ(rig.seen()[0].kind, Kind::networkStarted);
  }
}

TEST(ConsoleExchangeAdapter, RelabeledCopiesShareTheSwitchButNotTheirExchanges) {
  AdapterRig rig;
  auto app = rig.adapter->relabeled("app");
  EXPECT_EQ(app->label(), "app");
  auto start = startOf("https://p.tandry.example/auth/login");
  app->started(start);
  rig.adapter->ended(endOf(start.id, 200));  // to the wrong adapter: an end without a start
  auto events = rig.seen();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].record->label, "app");
  EXPECT_EQ(events[0].record->category, TDNetworkCategory::app);
  const auto& orphan = *events[1].record;
  EXPECT_EQ(orphan.label, "tandry");
  EXPECT_EQ(orphan.method, "\u2014");
  EXPECT_EQ(orphan.url, "\u2014");
  EXPECT_EQ(orphan.category, TDNetworkCategory::app);
  EXPECT_EQ(orphan.state, TDNetworkState::success);
  rig.recording = false;
  auto off = startOf("https://p.tandry.example/x");
  app->started(off);
  rig.recording = true;
  app->ended(endOf(off.id, 200));
  EXPECT_EQ(rig.seen().size(), 2u);
}

// ---- the recorder

class ConsoleRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("console-recorder-" + UUID::random().text());
    fs::create_directories(root);
  }
  void TearDown() override {
    // The queue may still be writing: it finishes before the folder goes.
    ConsoleRecorder::make(root.string(), std::nullopt)->waitIdle(std::chrono::seconds(20));
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  std::shared_ptr<ConsoleRecorder> make(ConsoleRecorder::Options options) {
    return ConsoleRecorder::make(root.string(), "p.tandry.example", std::move(options));
  }
  std::shared_ptr<ConsoleRecorder> make() { return make(ConsoleRecorder::Options{}); }
  static void flush(ConsoleRecorder& recorder) {
    runTask([&]() -> Runtime::Task<void> { co_await recorder.flushed(); });
  }
  static std::vector<ConsoleStoredRecord> recordsOf(ConsoleRecorder& recorder) {
    std::vector<ConsoleStoredRecord> found;
    const UUID session = recorder.session().id;
    runTask([&]() -> Runtime::Task<void> { found = co_await recorder.records(session); });
    return found;
  }
  static std::vector<std::string> messagesOf(ConsoleRecorder& recorder) {
    std::vector<std::string> texts;
    for (const auto& record : recordsOf(recorder))
      if (record.message) texts.push_back(record.message->message);
    return texts;
  }
  fs::path root;
};

TEST_F(ConsoleRecorderTest, OneFolderWrittenTwoWaysIsOneRecorderWithOneLaunch) {
  auto first = make();
  auto again = ConsoleRecorder::make(root.string() + "/./", "another.example");
  EXPECT_EQ(first, again);
  EXPECT_EQ(again->projectHost(), "p.tandry.example");
  EXPECT_EQ(ConsoleRecorder::standardPath("/a/./b//"), "/a/b");
  flush(*first);
  std::vector<ConsoleSession> sessions;
  runTask([&]() -> Runtime::Task<void> { sessions = co_await first->sessions(); });
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].id, first->session().id);
  EXPECT_TRUE(first->isRecording());
  EXPECT_EQ(first->consoleEpoch(), 0);
}

TEST_F(ConsoleRecorderTest, OwnersFirstSignInSameUserAndAnotherUser) {
  auto recorder = make();
  auto sink = std::make_shared<Collecting>();
  recorder->bus().add(sink);
  recorder->setOwner(std::nullopt);
  EXPECT_FALSE(recorder->hasOwner());
  recorder->log("app", "before anyone");
  recorder->setKeepingSealedValues(true);

  // First sign-in: nothing moves, what was recorded stays.
  recorder->setOwner("u1");
  EXPECT_TRUE(recorder->hasOwner());
  EXPECT_EQ(recorder->owner(), ConsoleRecorder::ownerDigest("u1"));
  EXPECT_EQ(recorder->owner()->size(), 64u);
  EXPECT_EQ(recorder->consoleEpoch(), 0);
  recorder->setOwner("u1");
  EXPECT_EQ(recorder->consoleEpoch(), 0);
  flush(*recorder);
  EXPECT_THAT(sink->kinds(), ElementsAre(Kind::message));
  EXPECT_THAT(messagesOf(*recorder), ElementsAre("before anyone"));
  EXPECT_EQ(fs::exists(root / "owner"), true);

  // Another user, with an exchange in flight and a sealed value kept.
  auto start = startOf("https://p.tandry.example/thing");
  start.epoch = recorder->consoleEpoch();
  recorder->exchanges()->started(start);
  flush(*recorder);  // the start's record is made off this thread
  recorder->keepSealed("sealed-1", "plain", "note", recorder->consoleEpoch());
  EXPECT_EQ(recorder->sealedValues().count(), 1u);
  recorder->setOwner("u2");
  EXPECT_EQ(recorder->consoleEpoch(), 1);
  EXPECT_EQ(recorder->sealedValues().count(), 0u);
  EXPECT_THAT(sink->kinds(), ElementsAre(Kind::message, Kind::networkStarted, Kind::cleared));
  recorder->exchanges()->ended(endOf(start.id, 200));
  recorder->keepSealed("sealed-2", "plain", "note", 0);
  EXPECT_EQ(recorder->sealedValues().count(), 0u);
  flush(*recorder);
  EXPECT_THAT(sink->kinds(), ElementsAre(Kind::message, Kind::networkStarted, Kind::cleared));
  EXPECT_TRUE(recordsOf(*recorder).empty());
  std::vector<ConsoleSession> sessions;
  runTask([&]() -> Runtime::Task<void> { sessions = co_await recorder->sessions(); });
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].id, recorder->session().id);
}

TEST_F(ConsoleRecorderTest, ClearWithRecordingOffStillEmptiesEverything) {
  auto recorder = make();
  auto sink = std::make_shared<Collecting>();
  recorder->bus().add(sink);
  recorder->log("app", "kept");
  recorder->setKeepingSealedValues(true);
  recorder->keepSealed("s", "p", "note", 0);
  recorder->setRecording(false);
  recorder->log("app", "dropped");
  recorder->record(ConsoleEvent::message(entry("dropped too")));
  EXPECT_TRUE(recorder->keepsSealedValues() == false);
  EXPECT_EQ(recorder->sealedValues().count(), 1u);  // turning recording off keeps them
  runTask([&]() -> Runtime::Task<void> { co_await recorder->clear(); });
  EXPECT_EQ(recorder->consoleEpoch(), 1);
  EXPECT_EQ(recorder->sealedValues().count(), 0u);
  EXPECT_THAT(sink->kinds(), ElementsAre(Kind::message, Kind::cleared));
  EXPECT_TRUE(recordsOf(*recorder).empty());
}

TEST_F(ConsoleRecorderTest, AnOwnerFileRefusedForLackOfPermissionCountsAsAChangeForTheSameUser) {
  {
    std::ofstream(root / "owner") << ConsoleRecorder::ownerDigest("u1");
  }
  std::atomic<bool> refuse = true;
  ConsoleRecorder::Options options;
  auto read = options.files.read;
  options.files.read = [&refuse, read](const std::string& path) -> std::expected<std::string, int> {
    if (refuse && path.ends_with("/owner")) return std::unexpected(EACCES);
    return read(path);
  };
  auto recorder = make(std::move(options));
  EXPECT_TRUE(recorder->hasOwner());
  EXPECT_EQ(recorder->owner(), "locked");
  auto sink = std::make_shared<Collecting>();
  recorder->bus().add(sink);
  recorder->setOwner("u1");
  EXPECT_EQ(recorder->consoleEpoch(), 1);
  EXPECT_THAT(sink->kinds(), ElementsAre(Kind::cleared));
  refuse = false;
  recorder->log("app", "after");
  flush(*recorder);
  EXPECT_THAT(messagesOf(*recorder), ElementsAre("after"));
}

TEST_F(ConsoleRecorderTest, ASinkThatRecordsFromInsideReceiveGoesThrough) {
  auto recorder = make();
  auto sink = std::make_shared<Collecting>();
  sink->react = [&](const ConsoleEvent& event) {
    if (event.kind == Kind::message && event.entry->message == "outer") recorder->log("app", "inner");
  };
  recorder->bus().add(sink);
  std::thread other([&] { recorder->log("app", "outer"); });
  other.join();
  flush(*recorder);
  // Both reach the store; which comes first depends on the order of the sinks, which is not defined.
  EXPECT_THAT(messagesOf(*recorder), ::testing::UnorderedElementsAre("outer", "inner"));
}

TEST_F(ConsoleRecorderTest, SealedValuesFollowTheirRules) {
  auto recorder = make();
  recorder->keepSealed("s0", "p", "note", 0);
  EXPECT_EQ(recorder->sealedValues().count(), 0u);  // keeping is off
  recorder->setKeepingSealedValues(true);
  EXPECT_TRUE(recorder->keepsSealedValues());
  for (const char* field : {"password", "apiKey", "refresh_token"}) recorder->keepSealed("s", "p", field, 0);
  EXPECT_EQ(recorder->sealedValues().count(), 0u);
  recorder->keepSealed("big", std::string(16384, 'x'), "note", 0);
  recorder->keepSealed("bigger", std::string(16385, 'x'), "note", 0);
  EXPECT_TRUE(recorder->sealedValues().valueOf("big"));
  EXPECT_FALSE(recorder->sealedValues().valueOf("bigger"));
  recorder->keepSealed("json", R"({"password":"x","name":"n"})", "note", 0);
  EXPECT_THAT(*recorder->sealedValues().valueOf("json"), Not(HasSubstr("\"x\"")));
  recorder->keepSealed("bytes", std::string("a\xff", 2), "note", 0);
  EXPECT_EQ(recorder->sealedValues().valueOf("bytes"), "a\uFFFD");
  recorder->setKeepingSealedValues(false);
  EXPECT_EQ(recorder->sealedValues().count(), 0u);

  ConsoleSealedValues values;
  for (int i = 0; i < 513; ++i) values.keep("s" + std::to_string(i), "p");
  EXPECT_EQ(values.count(), 512u);
  EXPECT_FALSE(values.valueOf("s0"));
  values.keep("s1", "again");
  values.keep("new", "p");
  EXPECT_EQ(values.valueOf("s1"), std::nullopt);  // first kept, first gone: keeping again does not move it
  EXPECT_EQ(values.valueOf("s2"), "p");
}

// ---- with the real client against the test backend

class ConsoleClientTest : public Testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    if (IsSkipped()) return;
    data = fs::temp_directory_path() / ("console-client-" + UUID::random().text());
    fs::create_directories(data);
    previous = getenv("XDG_DATA_HOME") ? std::optional<std::string>(getenv("XDG_DATA_HOME")) : std::nullopt;
    setenv("XDG_DATA_HOME", data.c_str(), 1);
  }
  void TearDown() override {
    if (previous) setenv("XDG_DATA_HOME", previous->c_str(), 1);
    std::error_code ignored;
    if (!data.empty()) fs::remove_all(data, ignored);
  }
  std::shared_ptr<TandryClient> client() {
    TandryClient::Wiring wiring;
    wiring.main = Testing::idleExecutor();
    wiring.sessionStorage = TandryClient::SessionStorage::memory;
    wiring.secureItems = std::make_shared<MemorySecureStore>();
    wiring.httpSession = session;
    return *TandryClient::make(*TandryConfiguration::make(backend.base(), "td_abc123_c_0123"), wiring);
  }
  // Every file of the console's store, by path.
  std::map<std::string, std::string> storeFiles() {
    std::map<std::string, std::string> files;
    for (const auto& each : fs::recursive_directory_iterator(data / "TandryConsole")) {
      if (!each.is_regular_file()) continue;
      std::ifstream file(each.path(), std::ios::binary);
      files[each.path().string()] = std::string(std::istreambuf_iterator<char>(file), {});
    }
    return files;
  }
  std::vector<TDNetworkRecord> exchangesIn(const std::map<std::string, std::string>& files) {
    std::vector<TDNetworkRecord> found;
    for (const auto& [path, text] : files) {
      if (!path.ends_with(".jsonl")) continue;
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);) {
        auto record = ConsoleCoding::storedRecord(line);
        if (record && record->network) found.push_back(*record->network);
      }
    }
    return found;
  }
  fs::path data;
  std::optional<std::string> previous;
};

TEST_F(ConsoleClientTest, ASignInAndACallLeaveRedactedRecordsAndNoSecretInAnyFile) {
  const std::string access = Testing::accessToken("u1", "1");
  nlohmann::json login = {{"access_token", access},
                          {"expires_in", 3600},
                          {"refresh_token", "refresh-secret-r1"},
                          {"token_type", "Bearer"},
                          {"user",
                           {{"created_at", "2026-01-01T00:00:00Z"},
                            {"email", "ada@example.com"},
                            {"email_verified", true},
                            {"id", "u1"},
                            {"is_anonymous", false},
                            {"roles", nlohmann::json::array()}}}};
  backend.answer(nlohmann::json::array({Testing::answer(200, login, "/auth/login"),
                                        Testing::answer(200, {{"ok", true}}, "/thing", "GET")}));
  {
    auto made = client();
    auto signedIn = Testing::run<std::expected<SignInResult, TandryError>>(
        [&] { return made->auth()->signIn("ada@example.com", "correct horse battery"); });
    ASSERT_TRUE(signedIn) << signedIn.error().message;
    TandryCall call("GetThing", "GET", "/thing", {{"ApiKeyAuth", "userJWT"}}, {{200, TandryAnswerKind::json}}, false);
    auto reply = Testing::run<std::expected<TandryReply, TandryError>>([&] { return made->transport()->send(call); });
    ASSERT_TRUE(reply) << reply.error().message;
    // Destroyed at once: the client's end waits for the console's queue.
  }
  auto files = storeFiles();
  auto exchanges = exchangesIn(files);
  ASSERT_GE(exchanges.size(), 2u);
  std::map<std::string, TDNetworkRecord> byPath;
  for (const auto& each : exchanges) byPath[each.pathAndQuery()] = each;
  ASSERT_TRUE(byPath.contains("/auth/login"));
  ASSERT_TRUE(byPath.contains("/thing"));
  EXPECT_EQ(byPath["/auth/login"].state, TDNetworkState::success);
  EXPECT_EQ(byPath["/auth/login"].category, TDNetworkCategory::auth);
  EXPECT_EQ(byPath["/thing"].requestHeaders.at("Authorization"), "***");
  EXPECT_EQ(byPath["/thing"].statusCode, 200);
  const std::string payload = access.substr(access.find('.') + 1, access.rfind('.') - access.find('.') - 1);
  for (const auto& [path, text] : files) {
    for (const auto& secret : {access, payload, std::string("refresh-secret-r1"), std::string("correct horse battery"),
                               std::string("ada@example.com")})
      EXPECT_THAT(text, Not(HasSubstr(secret))) << path;
    // Inline bodies are Base64: none of them holds a secret either.
    for (std::size_t at = text.find("\"inline\":\""); at != std::string::npos; at = text.find("\"inline\":\"", at + 1)) {
      auto begin = at + 10;
      auto decoded = base64Decoded(text.substr(begin, text.find('"', begin) - begin));
      ASSERT_TRUE(decoded);
      for (const auto& secret : {access, std::string("refresh-secret-r1"), std::string("correct horse battery"),
                                 std::string("ada@example.com")})
        EXPECT_THAT(*decoded, Not(HasSubstr(secret)));
    }
  }
}

TEST_F(ConsoleClientTest, AStoreFolderThatCannotBeWrittenLeavesTheClientWorking) {
  // A file where the console's folder must go: nothing under it can be made.
  std::ofstream(data / "TandryConsole") << "not a folder";
  backend.answer(nlohmann::json::array({Testing::answer(200, {{"ok", true}}, "/thing", "GET")}));
  auto made = client();
  TandryCall call("GetThing", "GET", "/thing", {{"ApiKeyAuth"}}, {{200, TandryAnswerKind::json}}, false);
  auto reply = Testing::run<std::expected<TandryReply, TandryError>>([&] { return made->transport()->send(call); });
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(reply->status, 200);
  runTask([&]() -> Runtime::Task<void> { co_await made->console()->flushed(); });
  EXPECT_TRUE(fs::is_regular_file(data / "TandryConsole"));
}

// ---- the Debug facade

class DebugTest : public ConsoleRecorderTest {
 protected:
  void SetUp() override {
    ConsoleRecorderTest::SetUp();
    recorder = make();
    sink = std::make_shared<Collecting>();
    recorder->bus().add(sink);
    debug = std::make_shared<Debug>(recorder, Runtime::sharedExecutor());
  }
  std::shared_ptr<ConsoleRecorder> recorder;
  std::shared_ptr<Collecting> sink;
  std::shared_ptr<Debug> debug;
};

TEST_F(DebugTest, LogsOnlyWhileRecordingWithModuleLabelsAndErrorsAsDomainAndCode) {
  debug->stop();
  EXPECT_FALSE(debug->isRecording());
  debug->log("dropped");
  debug->start();
  debug->log("token=abc123 for ada@example.com", TDLogLevel::warning, "mine", {{"password", "x"}, {"n", "1"}},
             "/src/a.cpp", "f", 12);
  debug->moduleLog("storage", "m");
  debug->moduleLog("", "bare");
  debug->error(ConsoleError{"curl", -7, "refused ada@example.com"}, "net");
  debug->error(ConsoleError::of(std::make_error_code(std::errc::connection_refused)));
  auto events = sink->seen();
  ASSERT_EQ(events.size(), 5u);
  const auto& logged = *events[0].entry;
  EXPECT_EQ(logged.level, TDLogLevel::warning);
  EXPECT_EQ(logged.label, "mine");
  EXPECT_THAT(logged.message, Not(HasSubstr("abc123")));
  EXPECT_THAT(logged.message, Not(HasSubstr("ada@example.com")));
  EXPECT_EQ(logged.metadata.at("password"), "***");
  EXPECT_EQ(logged.metadata.at("n"), "1");
  EXPECT_EQ(logged.fileName(), "a.cpp");
  EXPECT_EQ(logged.line, 12u);
  EXPECT_EQ(events[1].entry->label, "tandry.storage");
  EXPECT_EQ(events[1].entry->line, 0u);
  EXPECT_EQ(events[2].entry->label, "tandry.");
  const auto& failed = *events[3].entry;
  EXPECT_EQ(failed.level, TDLogLevel::error);
  EXPECT_EQ(failed.metadata, (TextMap{{"domain", "curl"}, {"code", "-7"}}));
  EXPECT_THAT(failed.message, Not(HasSubstr("ada@example.com")));
  EXPECT_EQ(events[4].entry->metadata.at("domain"), "generic");
  EXPECT_EQ(events[4].entry->metadata.at("code"), std::to_string(ECONNREFUSED));
}

TEST_F(DebugTest, RecordsFinishedExchangesAndReadyRecords) {
  HTTPRequest request;
  request.method = "";
  request.url = *URL::parse("https://api.example/x?password=hunter2");
  request.headers.set("Authorization", "Bearer t");
  debug->record(request, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1.5, "app");
  debug->record(request, std::nullopt, std::nullopt, ConsoleError{"curl", 7, "no route to ada@example.com"},
                std::nullopt, 1.5, "tandry");
  TDNetworkMetrics backwards;
  backwards.taskStart = Date{10};
  backwards.taskEnd = Date{5};
  HTTPResponseHead head{404, {{"Content-Type", "text/plain"}}};
  debug->record(HTTPRequest{}, head, std::string("nope"), std::nullopt, backwards, 3, "app");

  auto events = sink->seen();
  ASSERT_EQ(events.size(), 3u);
  for (const auto& event : events) {
    EXPECT_EQ(event.kind, Kind::networkCompleted);
    EXPECT_EQ(event.record->kind, TDNetworkTaskKind::custom);
    EXPECT_EQ(event.record->category, TDNetworkCategory::app);
  }
  const auto& bare = *events[0].record;
  EXPECT_EQ(bare.method, "GET");
  EXPECT_EQ(bare.state, TDNetworkState::pending);
  EXPECT_FALSE(bare.statusCode);
  EXPECT_TRUE(bare.responseHeaders.empty());
  EXPECT_THAT(bare.url, Not(HasSubstr("hunter2")));
  EXPECT_EQ(bare.requestHeaders.at("Authorization"), "***");
  EXPECT_EQ(bare.duration, 1.5);
  const auto& failed = *events[1].record;
  EXPECT_EQ(failed.state, TDNetworkState::failure);
  EXPECT_EQ(failed.errorDomain, "curl");
  EXPECT_EQ(failed.errorCode, 7);
  EXPECT_THAT(*failed.errorDescription, Not(HasSubstr("ada@example.com")));
  const auto& answered = *events[2].record;
  EXPECT_EQ(answered.url, "");
  EXPECT_EQ(answered.statusCode, 404);
  EXPECT_EQ(answered.state, TDNetworkState::failure);
  EXPECT_EQ(answered.duration, 0);
  EXPECT_EQ(answered.responseHeaders.at("content-type"), "text/plain");

  TDNetworkRecord ready;
  ready.id = UUID::random();
  ready.label = "mine";
  ready.category = TDNetworkCategory::storage;
  ready.state = TDNetworkState::success;
  ready.url = "https://s.example/f?password=hunter2";
  ready.requestBody = TDBodyRef{std::string(R"({"password":"hunter2"})"), std::nullopt, 22, false};
  debug->record(ready);
  const auto kept = *sink->seen().back().record;
  EXPECT_EQ(kept.id, ready.id);
  EXPECT_EQ(kept.label, "mine");
  EXPECT_EQ(kept.category, TDNetworkCategory::storage);
  EXPECT_EQ(kept.state, TDNetworkState::success);
  EXPECT_THAT(kept.url, Not(HasSubstr("hunter2")));
  EXPECT_THAT(*kept.requestBody->inlineBytes, Not(HasSubstr("hunter2")));
  EXPECT_EQ(kept.requestBody->size, 22);
}

TEST_F(DebugTest, ClearRunsOnTheMainExecutorAndTheClientIsHeldWeakly) {
  EXPECT_EQ(debug->client(), nullptr);
  debug->clear();
  for (int i = 0; i < 2000 && recorder->consoleEpoch() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(recorder->consoleEpoch(), 1);
  EXPECT_THAT(sink->kinds(), ElementsAre(Kind::cleared));
}

// ---- the app's curl transfers and the recording session, against the test backend

struct CurlFixture : public Testing::BackendFixture {
  void SetUp() override {
    BackendFixture::SetUp();
    if (IsSkipped()) return;
    root = fs::temp_directory_path() / ("console-curl-" + UUID::random().text());
    fs::create_directories(root);
    recorder = ConsoleRecorder::make(root.string(), "localhost");
    sink = std::make_shared<Collecting>();
    recorder->bus().add(sink);
    debug = std::make_shared<Debug>(recorder, Runtime::sharedExecutor());
  }
  void TearDown() override {
    if (root.empty()) return;
    recorder->waitIdle(std::chrono::seconds(20));
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  std::vector<TDNetworkRecord> completed() {
    recorder->waitIdle(std::chrono::seconds(20));  // the records are made off the caller's thread
    std::vector<TDNetworkRecord> found;
    for (const auto& event : sink->seen())
      if (event.kind == Kind::networkCompleted) found.push_back(*event.record);
    return found;
  }
  fs::path root;
  std::shared_ptr<ConsoleRecorder> recorder;
  std::shared_ptr<Collecting> sink;
  std::shared_ptr<Debug> debug;
};

// What the application's own callbacks saw.
struct AppSide {
  std::size_t bytes = 0;
  std::size_t headerLines = 0;
  std::size_t abortAfter = 0;
  static std::size_t write(char*, std::size_t size, std::size_t count, void* context) {
    auto* side = static_cast<AppSide*>(context);
    side->bytes += size * count;
    if (side->abortAfter && side->bytes > side->abortAfter) return 0;
    return size * count;
  }
  static std::size_t header(char*, std::size_t size, std::size_t count, void* context) {
    ++static_cast<AppSide*>(context)->headerLines;
    return size * count;
  }
};

CURL* handleFor(const std::string& url, const std::string& ca) {
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_CAINFO, ca.c_str());
  return handle;
}

HTTPRequest requestFor(const std::string& url) {
  HTTPRequest request;
  request.url = *URL::parse(url);
  return request;
}

// GET of "/" and each letter in turn through the capture, each answered in full.
void fetchInTurn(ConsoleCurlCapture& capture, const std::string& base, const std::string& ca,
                 std::string_view letters) {
  for (char letter : letters) {
    AppSide app;
    const auto url = base + "/" + letter;
    CURL* handle = handleFor(url, ca);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppSide::write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &app);
    capture.attach(handle, requestFor(url), {&AppSide::write, &app});
    const CURLcode result = curl_easy_perform(handle);
    capture.finished(handle, result);
    curl_easy_cleanup(handle);
    EXPECT_EQ(result, CURLE_OK);
  }
}

using CurlCapture = CurlFixture;

TEST_F(CurlCapture, LongAnswersAreCountedNotHeldAndTheAppGetsEveryByte) {
  backend.answer(nlohmann::json::array(
      {{{"status", 200}, {"method", "GET"}, {"path", "/long"}, {"generate", {{"line", "0123456789"}, {"total", 6000000}, {"length", true}}}},
       {{"status", 200}, {"method", "GET"}, {"path", "/exact"}, {"generate", {{"line", "a"}, {"total", 5242880}, {"length", true}}}}}));
  auto capture = debug->curlCapture("app");
  for (const auto& [path, size] : {std::pair{"/long", 6000000}, std::pair{"/exact", 5242880}}) {
    AppSide app;
    CURL* handle = handleFor(backend.base() + path, backend.caFile());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppSide::write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &app);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &AppSide::header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &app);
    capture->attach(handle, requestFor(backend.base() + path), {&AppSide::write, &app, &AppSide::header, &app});
    const CURLcode result = curl_easy_perform(handle);
    capture->finished(handle, result);
    EXPECT_EQ(result, CURLE_OK);
    EXPECT_EQ(app.bytes, static_cast<std::size_t>(size));
    EXPECT_GE(app.headerLines, 2u);
    // The handle has the app's callbacks back: performed again, nothing is recorded and it works.
    const auto before = completed().size();
    app.bytes = 0;
    EXPECT_EQ(curl_easy_perform(handle), CURLE_OK);
    capture->finished(handle, CURLE_OK);
    EXPECT_EQ(completed().size(), before);
    curl_easy_cleanup(handle);
  }
  auto records = completed();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].responseBody, (TDBodyRef{std::string(), std::nullopt, 6000000, true}));
  EXPECT_EQ(records[0].category, TDNetworkCategory::app);
  EXPECT_EQ(records[0].statusCode, 200);
  EXPECT_EQ(records[0].state, TDNetworkState::success);
  ASSERT_TRUE(records[1].responseBody);
  EXPECT_TRUE(records[1].responseBody->blobKey);
  EXPECT_EQ(records[1].responseBody->size, 5242880);
  EXPECT_FALSE(records[1].responseBody->truncated);
  // Metrics with the TLS texts of the connection.
  ASSERT_TRUE(records[0].metrics);
  ASSERT_EQ(records[0].metrics->transactions.size(), 1u);
  const auto& transaction = records[0].metrics->transactions[0];
  EXPECT_EQ(transaction.networkProtocol, "http/1.1");
  EXPECT_THAT(transaction.tlsVersion.value_or(""), HasSubstr("TLS 1."));
  EXPECT_THAT(transaction.tlsCipherSuite.value_or(""), HasSubstr("0x"));
  EXPECT_TRUE(transaction.remotePort);
  EXPECT_EQ(transaction.transferSize.responseBodyBytesReceived, 6000000);
}

// One capture, answers of known length one after another, each awaited: the buffer an answer was
// held in is used again for the next, and each record holds its own answer's bytes alone, redacted.
TEST_F(CurlCapture, AnswersInTurnKeepTheirOwnBytes) {
  const std::string secret = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl";
  backend.answer(nlohmann::json::array(
      {{{"status", 200}, {"method", "GET"}, {"path", "/long"}, {"generate", {{"line", "x"}, {"total", 20000}, {"length", true}}}},
       {{"status", 200}, {"method", "GET"}, {"path", "/short"}, {"generate", {{"line", "y"}, {"total", 300}, {"length", true}}}},
       {{"status", 200}, {"method", "GET"}, {"path", "/secret"},
        {"generate", {{"line", "token " + secret + " "}, {"total", 600}, {"length", true}}}}}));
  auto capture = debug->curlCapture("app");
  std::vector<std::optional<std::string>> held;
  for (const char* path : {"/long", "/short", "/secret"}) {
    AppSide app;
    CURL* handle = handleFor(backend.base() + path, backend.caFile());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppSide::write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &app);
    capture->attach(handle, requestFor(backend.base() + path), {&AppSide::write, &app});
    const CURLcode result = curl_easy_perform(handle);
    capture->finished(handle, result);
    curl_easy_cleanup(handle);
    EXPECT_EQ(result, CURLE_OK);
    auto records = completed();
    ASSERT_FALSE(records.empty());
    ASSERT_TRUE(records.back().responseBody);
    held.push_back(records.back().responseBody->inlineBytes);
  }
  EXPECT_EQ(held[0], std::string(20000, 'x'));
  EXPECT_EQ(held[1], std::string(300, 'y'));
  ASSERT_TRUE(held[2]);
  std::string sent;
  while (sent.size() < 600) sent += "token " + secret + " ";
  sent.resize(600);
  EXPECT_EQ(*held[2], redactedBody(sent));
  EXPECT_EQ(held[2]->find("eyJ"), std::string::npos);
  EXPECT_EQ(held[2]->find('x'), std::string::npos);
  EXPECT_EQ(held[2]->find('y'), std::string::npos);
}

// One answer at "/<letter>" for each letter, its body the letter and `after` repeated to `total`
// bytes, with its length, and the content type when one is given.
nlohmann::json answersByLetter(const std::string& letters, const std::string& after, int total,
                               const std::string& type = "") {
  nlohmann::json answers = nlohmann::json::array();
  for (char letter : letters) {
    nlohmann::json answer = {{"status", 200}, {"method", "GET"}, {"path", std::string("/") + letter},
                             {"generate", {{"line", letter + after}, {"total", total}, {"length", true}}}};
    if (!type.empty()) answer["headers"] = {{"Content-Type", type}};
    answers.push_back(std::move(answer));
  }
  return answers;
}

// Answers one after another without waiting for their records: their bodies are prepared beside
// one another while the next transfers run, yet the records come in the transfers' order, each
// with its own bytes (a buffer given back is used again only once its bytes are copied).
TEST_F(CurlCapture, AnswersBackToBackKeepTheirOrderAndTheirOwnBytes) {
  const std::string letters = "abcdefgh";
  backend.answer(answersByLetter(letters, "", 20000));
  auto capture = debug->curlCapture("app");
  fetchInTurn(*capture, backend.base(), backend.caFile(), letters);
  auto records = completed();
  ASSERT_EQ(records.size(), letters.size());
  for (std::size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(records[i].url, backend.base() + "/" + letters[i]);
    ASSERT_TRUE(records[i].responseBody);
    EXPECT_EQ(records[i].responseBody->inlineBytes, std::string(20000, letters[i])) << letters[i];
  }
}

// Answers long enough for blobs, one after another, more than the spare buffers: an answer the
// redaction leaves alone is its blob, its buffer used again only once the blob is written, so every
// blob holds its own answer's bytes.
TEST_F(CurlCapture, BlobsOfAnswersBackToBackHoldTheirOwnBytes) {
  const std::string letters = "abcdefg";
  backend.answer(answersByLetter(letters, "0123456789", 300000, "application/octet-stream"));
  auto capture = debug->curlCapture("app");
  fetchInTurn(*capture, backend.base(), backend.caFile(), letters);
  auto records = completed();
  ASSERT_EQ(records.size(), letters.size());
  for (std::size_t i = 0; i < letters.size(); ++i) {
    std::string sent;
    while (sent.size() < 300000) sent += std::string(1, letters[i]) + "0123456789";
    sent.resize(300000);
    ASSERT_TRUE(records[i].responseBody && records[i].responseBody->blobKey) << letters[i];
    EXPECT_EQ(*records[i].responseBody->blobKey, hexString(sha256(sent))) << letters[i];
    std::optional<std::string> loaded;
    runTask([&]() -> Runtime::Task<void> {
      auto loading = recorder->loadBody(*records[i].responseBody);
      loaded = co_await std::move(loading);
    });
    EXPECT_EQ(loaded, sent) << letters[i];
  }
}

// Every request of the HTTP engine and of the app's curl handles reaches the process's network
// samples once it ends: its method, address, status (0 without an answer) and request id; a
// cancelled one gives none.
TEST_F(CurlCapture, EngineAndCurlTransfersBecomeNetworkSamples) {
  backend.answer(nlohmann::json::array(
      {{{"status", 201}, {"method", "POST"}, {"path", "/v1/items/42"}, {"headers", {{"X-Request-Id", "rid-engine"}}}, {"body", "{}"}},
       {{"status", 200}, {"method", "GET"}, {"path", "/slow"}, {"delay_ms", 3000}},
       {{"status", 200}, {"method", "GET"}, {"path", "/small"}, {"headers", {{"x-request-id", "rid-curl"}}}, {"body", "hello"}},
       {{"status", 200}, {"method", "GET"}, {"path", "/big"}, {"sticky", true}, {"generate", {{"line", "x"}, {"total", 300000}, {"length", true}}}}}));
  NetworkSamples::install();
  std::mutex mutex;
  std::vector<NetworkSamples::Finished> samples;
  int listener = 0;
  NetworkSamples::add("curl-capture-test", &listener,
                      {.wants = [] { return true; },
                       .told = [&](const NetworkSamples::Finished& sample) {
                         std::lock_guard lock(mutex);
                         samples.push_back(sample);
                       }});
  auto request = [](std::string method, const std::string& url) {
    HTTPRequest made = requestFor(url);
    made.method = std::move(method);
    return made;
  };
  // The engine: an answer, a failure without one, a cancelled request.
  runTask([&]() -> Runtime::Task<void> {
    auto answered = request("POST", backend.base() + "/v1/items/42");
    answered.body = "{}";
    EXPECT_TRUE(co_await session->send(answered));
    auto refused = request("GET", "https://127.0.0.1:1/nobody");
    EXPECT_FALSE(co_await session->send(refused));
  });
  {
    boost::asio::io_context context;
    auto slow = request("GET", backend.base() + "/slow");
    auto task = Runtime::spawn(context.get_executor(), [&]() -> Runtime::Task<void> {
      try {
        co_await session->send(slow);
      } catch (const Runtime::Cancelled&) {
      }
    });
    boost::asio::steady_timer timer(context, std::chrono::milliseconds(200));
    timer.async_wait([&](auto) { task.cancel(); });
    context.run();
  }
  // A curl handle: an answer, and one its application stops from the progress callback.
  auto capture = debug->curlCapture("app");
  {
    AppSide app;
    CURL* handle = handleFor(backend.base() + "/small", backend.caFile());
    capture->attach(handle, requestFor(backend.base() + "/small"), {&AppSide::write, &app, &AppSide::header, &app});
    capture->finished(handle, curl_easy_perform(handle));
    curl_easy_cleanup(handle);
  }
  {
    AppSide app;
    CURL* handle = handleFor(backend.base() + "/big", backend.caFile());
    curl_xferinfo_callback stop = [](void*, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) { return now > 0 ? 1 : 0; };
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    capture->attach(handle, requestFor(backend.base() + "/big"), {&AppSide::write, &app, nullptr, nullptr, stop, nullptr});
    const CURLcode result = curl_easy_perform(handle);
    capture->finished(handle, result);
    curl_easy_cleanup(handle);
    EXPECT_EQ(result, CURLE_ABORTED_BY_CALLBACK);
  }
  NetworkSamples::drain();
  NetworkSamples::remove(&listener);
  std::lock_guard lock(mutex);
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(samples[0].method, "POST");
  EXPECT_EQ(samples[0].url, backend.base() + "/v1/items/42");
  EXPECT_EQ(samples[0].status, 201);
  EXPECT_EQ(samples[0].requestId, "rid-engine");
  EXPECT_EQ(NetworkSamples::label(samples[0]), "POST " + backend.base() + "/v1/items/:id");
  EXPECT_EQ(samples[1].url, "https://127.0.0.1:1/nobody");
  EXPECT_EQ(samples[1].status, 0);
  EXPECT_EQ(samples[1].requestId, std::nullopt);
  EXPECT_EQ(samples[2].method, "GET");
  EXPECT_EQ(samples[2].url, backend.base() + "/small");
  EXPECT_EQ(samples[2].status, 200);
  EXPECT_EQ(samples[2].requestId, "rid-curl");
  for (const auto& sample : samples) EXPECT_GE(sample.durationMs, 0);
}

TEST_F(CurlCapture, AbortsClearsHandlesWithoutCallbacksAndUnseenStarts) {
  backend.answer(nlohmann::json::array(
      {{{"status", 200}, {"method", "GET"}, {"path", "/big"}, {"sticky", true}, {"generate", {{"line", "x"}, {"total", 300000}, {"length", true}}}},
       {{"status", 200}, {"method", "GET"}, {"path", "/small"}, {"sticky", true}, {"body", "hello"}}}));
  auto capture = debug->curlCapture("app");
  // An app callback that aborts still aborts, and the record says failure.
  {
    AppSide app;
    app.abortAfter = 1000;
    CURL* handle = handleFor(backend.base() + "/big", backend.caFile());
    capture->attach(handle, requestFor(backend.base() + "/big"), {&AppSide::write, &app});
    const CURLcode result = curl_easy_perform(handle);
    capture->finished(handle, result);
    curl_easy_cleanup(handle);
    EXPECT_EQ(result, CURLE_WRITE_ERROR);
    auto records = completed();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, TDNetworkState::failure);
    EXPECT_EQ(records[0].errorDomain, "curl");
    EXPECT_EQ(records[0].errorCode, CURLE_WRITE_ERROR);
  }
  // Without app callbacks: curl's own write to the handle's stream still happens.
  {
    char* written = nullptr;
    std::size_t length = 0;
    FILE* stream = open_memstream(&written, &length);
    CURL* handle = handleFor(backend.base() + "/small", backend.caFile());
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, stream);
    capture->attach(handle, requestFor(backend.base() + "/small"), {nullptr, stream});
    const CURLcode result = curl_easy_perform(handle);
    capture->finished(handle, result);
    curl_easy_cleanup(handle);
    std::fclose(stream);
    EXPECT_EQ(std::string(written, length), "hello");
    std::free(written);
    EXPECT_EQ(completed().back().responseBody->inlineBytes, "hello");
  }
  // A clear between start and end leaves the start only.
  {
    recorder->waitIdle(std::chrono::seconds(20));
    const auto before = sink->seen().size();
    AppSide app;
    CURL* handle = handleFor(backend.base() + "/small", backend.caFile());
    capture->attach(handle, requestFor(backend.base() + "/small"), {&AppSide::write, &app});
    recorder->waitIdle(std::chrono::seconds(20));
    runTask([&]() -> Runtime::Task<void> { co_await recorder->clear(); });
    const CURLcode result = curl_easy_perform(handle);
    capture->finished(handle, result);
    curl_easy_cleanup(handle);
    recorder->waitIdle(std::chrono::seconds(20));
    auto kinds = sink->kinds();
    EXPECT_THAT(std::vector<Kind>(kinds.begin() + static_cast<long>(before), kinds.end()),
                ElementsAre(Kind::networkStarted, Kind::cleared));
    EXPECT_EQ(app.bytes, 5u);
  }
  // A handle whose start was never seen: not recorded.
  {
    const auto before = sink->seen().size();
    CURL* handle = handleFor(backend.base() + "/small", backend.caFile());
    AppSide app;
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppSide::write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &app);
    capture->finished(handle, curl_easy_perform(handle));
    curl_easy_cleanup(handle);
    recorder->waitIdle(std::chrono::seconds(20));
    EXPECT_EQ(sink->seen().size(), before);
    EXPECT_EQ(app.bytes, 5u);
  }
}

// Every file the console keeps under a folder, read whole, by path.
std::map<std::string, std::string> storedFiles(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& each : fs::recursive_directory_iterator(root)) {
    if (!each.is_regular_file()) continue;
    std::ifstream file(each.path(), std::ios::binary);
    files[each.path().string()] = std::string(std::istreambuf_iterator<char>(file), {});
  }
  return files;
}

TEST_F(CurlCapture, SecretsInTheAddressLeaveNoTraceInRecordsMetricsOrTheStore) {
  backend.answer(nlohmann::json::array({{{"status", 200}, {"path", "/q"}, {"sticky", true}, {"body", "fine"}}}));
  const std::string address = backend.base() + "/q?password=hunter2&access_token=tok-secret-1";
  const std::vector<std::string> secrets{"hunter2", "tok-secret-1"};
  // Every road into the console: the app's own handle, the recording session, the SDK transport's
  // sink, a finished exchange and a ready record, the last three with the metrics the handle gave.
  std::optional<TDNetworkMetrics> measured;
  {
    AppSide app;
    CURL* handle = handleFor(address, backend.caFile());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppSide::write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &app);
    auto capture = debug->curlCapture("app");
    capture->attach(handle, requestFor(address), {&AppSide::write, &app});
    const CURLcode result = curl_easy_perform(handle);
    capture->finished(handle, result);
    ASSERT_EQ(result, CURLE_OK);
    measured = ConsoleCurlCapture::metricsOf(handle, Date{1'800'000'000}, std::nullopt, std::nullopt);
    curl_easy_cleanup(handle);
  }
  ASSERT_THAT(measured->transactions.at(0).url.value_or(""), HasSubstr("hunter2"));  // as curl sent it
  TDDebugSession::Options options;
  options.caFile = backend.caFile();
  TDDebugSession session(recorder->exchanges()->relabeled("web"), options);
  ASSERT_TRUE(Testing::run<TDDebugSession::Result>([&] { return session.data(requestFor(address)); }));
  auto sdk = recorder->exchanges()->relabeled("tandry");
  const auto id = UUID::random().text();
  sdk->started(NetworkExchangeStart{id, "GET", *URL::parse(address), {}, std::nullopt, TDNetworkTaskKind::data,
                                    Date{1'800'000'000}, std::nullopt});
  sdk->ended(NetworkExchangeEnd{id, 200, {}, std::string("fine"), std::nullopt, 0.1, std::nullopt, measured});
  debug->record(requestFor(address), HTTPResponseHead{200, {}}, std::string("fine"), std::nullopt, measured, 0, "app");
  TDNetworkRecord ready;
  ready.id = UUID::random();
  ready.url = address;
  ready.metrics = measured;
  debug->record(ready);

  auto records = completed();
  ASSERT_EQ(records.size(), 5u);
  for (const auto& record : records) {
    ASSERT_TRUE(record.metrics) << record.label;
    ASSERT_FALSE(record.metrics->transactions.empty()) << record.label;
    for (const auto& transaction : record.metrics->transactions) {
      EXPECT_THAT(transaction.url.value_or(""), HasSubstr("/q?")) << record.label;
      for (const auto& secret : secrets) EXPECT_THAT(transaction.url.value_or(""), Not(HasSubstr(secret)));
    }
    for (const auto& secret : secrets) EXPECT_THAT(record.url, Not(HasSubstr(secret))) << record.label;
  }
  runTask([&]() -> Runtime::Task<void> { co_await recorder->flushed(); });
  for (const auto& [path, text] : storedFiles(root))
    for (const auto& secret : secrets) EXPECT_THAT(text, Not(HasSubstr(secret))) << path;
}

// What an application's callbacks are handed, as curl itself would hand them.
struct Delivered {
  std::string body;
  std::string headers;
  int pausesLeft = 0;
  static std::size_t write(char* bytes, std::size_t size, std::size_t count, void* context) {
    auto* seen = static_cast<Delivered*>(context);
    if (seen->pausesLeft > 0) {
      --seen->pausesLeft;
      return CURL_WRITEFUNC_PAUSE;
    }
    seen->body.append(bytes, size * count);
    return size * count;
  }
  // Header data given without a header callback: curl hands the lines to the write callback.
  static std::size_t headerAsWrite(char* bytes, std::size_t size, std::size_t count, void* context) {
    static_cast<Delivered*>(context)->headers.append(bytes, size * count);
    return size * count;
  }
};

TEST_F(CurlCapture, HeadersGoWhereCurlWouldSendThemAndPausedBytesCountOnce) {
  backend.answer(nlohmann::json::array({{{"status", 200}, {"path", "/small"}, {"sticky", true}, {"body", "hello"}}}));
  auto capture = debug->curlCapture("app");
  const std::string address = backend.base() + "/small";
  // A write callback and header data without a header callback: header lines reach the write
  // callback with the header data, body bytes with the write data.
  {
    Delivered body;
    Delivered headers;
    CURL* handle = handleFor(address, backend.caFile());
    capture->attach(handle, requestFor(address), {&Delivered::headerAsWrite, &body, nullptr, &headers});
    // The same callback serves both, told apart by the data pointer, as curl does.
    const CURLcode result = curl_easy_perform(handle);
    capture->finished(handle, result);
    curl_easy_cleanup(handle);
    EXPECT_EQ(result, CURLE_OK);
    EXPECT_EQ(body.headers, "hello");
    EXPECT_THAT(headers.headers, HasSubstr("HTTP/1."));
    EXPECT_THAT(headers.headers, Not(HasSubstr("hello")));
  }
  // Neither callback, both data streams: curl writes the body to one and the header lines to the
  // other.
  {
    char* bodyText = nullptr;
    char* headerText = nullptr;
    std::size_t bodyLength = 0;
    std::size_t headerLength = 0;
    FILE* bodyStream = open_memstream(&bodyText, &bodyLength);
    FILE* headerStream = open_memstream(&headerText, &headerLength);
    CURL* handle = handleFor(address, backend.caFile());
    capture->attach(handle, requestFor(address), {nullptr, bodyStream, nullptr, headerStream});
    capture->finished(handle, curl_easy_perform(handle));
    curl_easy_cleanup(handle);
    std::fclose(bodyStream);
    std::fclose(headerStream);
    EXPECT_EQ(std::string(bodyText, bodyLength), "hello");
    EXPECT_THAT(std::string(headerText, headerLength), HasSubstr("HTTP/1."));
    std::free(bodyText);
    std::free(headerText);
  }
  // Performed by a multi handle whose done message ends the record; the app pauses twice, and the
  // bytes curl hands again after each pause are counted once.
  {
    Delivered body;
    body.pausesLeft = 2;
    CURL* handle = handleFor(address, backend.caFile());
    CURLM* multi = curl_multi_init();
    capture->attach(handle, requestFor(address), {&Delivered::write, &body});
    curl_multi_add_handle(multi, handle);
    bool done = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < until) {
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        capture->finished(*message);
        done = message->msg == CURLMSG_DONE;
      }
      if (!done) {
        curl_easy_pause(handle, CURLPAUSE_CONT);  // resumes a paused transfer, does nothing otherwise
        curl_multi_poll(multi, nullptr, 0, 20, nullptr);
      }
    }
    curl_multi_remove_handle(multi, handle);
    curl_easy_cleanup(handle);
    curl_multi_cleanup(multi);
    ASSERT_TRUE(done);
    EXPECT_EQ(body.body, "hello");
    EXPECT_EQ(body.pausesLeft, 0);
  }
  auto records = completed();
  ASSERT_EQ(records.size(), 3u);
  for (const auto& record : records) {
    EXPECT_EQ(record.statusCode, 200);
    ASSERT_TRUE(record.responseBody);
    EXPECT_EQ(record.responseBody->inlineBytes, "hello");
    EXPECT_EQ(record.responseBody->size, 5);
  }
}

// A clock that moves only when told.
class ManualClock : public Runtime::Clock {
 public:
  Monotonic now() const override { return Monotonic(offset.load()); }
  Date wallNow() const override { return Date{1'800'000'000}; }
  Runtime::Task<void> sleep(Duration) const override { co_return; }
  std::atomic<Duration> offset{Duration::zero()};
};

using RecordingSession = CurlFixture;

TEST_F(RecordingSession, AnswersAndFailuresPassThroughAndAreRecorded) {
  backend.answer(nlohmann::json::array(
      {{{"status", 404}, {"method", "GET"}, {"path", "/missing"}, {"headers", {{"x-request-id", "rid-7"}}}, {"body", "not here"}},
       {{"status", 200}, {"method", "POST"}, {"path", "/up"}, {"sticky", true}, {"body", "{}"}},
       {{"status", 200}, {"method", "GET"}, {"path", "/file"}, {"body", "file bytes"}}}));
  TDDebugSession::Options options;
  options.caFile = backend.caFile();
  TDDebugSession session(recorder->exchanges()->relabeled("web"), options);
  TDDebugSession copy = session;

  auto missing = Testing::run<TDDebugSession::Result>([&] { return session.data(requestFor(backend.base() + "/missing")); });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->head.status, 404);
  EXPECT_EQ(missing->data, "not here");

  HTTPRequest up = requestFor(backend.base() + "/up");
  up.method = "POST";
  auto uploaded = Testing::run<TDDebugSession::Result>([&] { return copy.upload(up, "given bytes"); });
  ASSERT_TRUE(uploaded);
  const auto file = root / "upload.bin";
  std::ofstream(file) << "from the file";
  auto fromFile = Testing::run<TDDebugSession::Result>([&] { return session.uploadFile(up, file.string()); });
  ASSERT_TRUE(fromFile);
  auto downloaded = Testing::run<TDDebugSession::Result>([&] { return session.download(requestFor(backend.base() + "/file")); });
  ASSERT_TRUE(downloaded);
  std::ifstream saved(downloaded->data);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "file bytes");
  fs::remove(downloaded->data);

  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(Testing::TestBackend::body(requests[1]), "given bytes");
  EXPECT_EQ(Testing::TestBackend::body(requests[2]), "from the file");

  auto records = completed();
  ASSERT_EQ(records.size(), 4u);
  for (const auto& record : records) EXPECT_EQ(record.label, "web");
  EXPECT_EQ(records[0].statusCode, 404);
  EXPECT_EQ(records[0].state, TDNetworkState::failure);
  EXPECT_EQ(records[0].requestId, "rid-7");
  EXPECT_EQ(records[0].responseBody->inlineBytes, "not here");
  EXPECT_EQ(records[1].kind, TDNetworkTaskKind::upload);
  EXPECT_EQ(records[1].requestBody->inlineBytes, "given bytes");
  EXPECT_FALSE(records[2].requestBody);
  EXPECT_EQ(records[3].kind, TDNetworkTaskKind::download);
  EXPECT_FALSE(records[3].requestBody);
  EXPECT_FALSE(records[3].responseBody);
  EXPECT_TRUE(records[0].metrics);

  // A refused connection: the same error to the caller and in the record, no status nor body.
  auto refused = Testing::run<TDDebugSession::Result>([&] { return session.data(requestFor("https://127.0.0.1:1/x")); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, curlError(CURLE_COULDNT_CONNECT));
  const auto failed = completed().back();
  EXPECT_EQ(failed.errorDomain, "curl");
  EXPECT_EQ(failed.errorCode, CURLE_COULDNT_CONNECT);
  EXPECT_FALSE(failed.statusCode);
  EXPECT_FALSE(failed.responseBody);
}

TEST_F(RecordingSession, ADataTaskResumedLaterCountsTheWaitAndHasNoMetrics) {
  backend.answer(nlohmann::json::array({{{"status", 200}, {"method", "GET"}, {"path", "/later"}, {"body", "late"}}}));
  auto clock = std::make_shared<ManualClock>();
  TDDebugSession::Options options;
  options.caFile = backend.caFile();
  options.clock = clock;
  TDDebugSession session(recorder->exchanges()->relabeled("web"), options);
  std::promise<std::optional<std::string>> delivered;
  auto task = session.dataTask(requestFor(backend.base() + "/later"),
                               [&](std::optional<std::string> data, std::optional<HTTPResponseHead>,
                                   std::optional<NetworkFailure>) { delivered.set_value(data); });
  recorder->waitIdle(std::chrono::seconds(20));
  EXPECT_THAT(sink->kinds(), ElementsAre(Kind::networkStarted));
  clock->offset = std::chrono::seconds(10);
  task.resume();
  auto future = delivered.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(future.get(), "late");
  auto records = completed();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_GE(records[0].duration, 10.0);
  EXPECT_FALSE(records[0].metrics);
  EXPECT_EQ(records[0].responseBody->inlineBytes, "late");
}

}  // namespace
}  // namespace Tandry
