// Named channels with their shared state: scripted snapshots and diffs, sequence numbers and
// malformed entries, listeners and their removers, session resets and released channels; and
// joins, sets, deletes, resyncs and broadcasts against the fake realtime server.

#include "TandryRealtime/TandryRealtime.hpp"

#include "Tandry/Secure/MemorySecureStore.hpp"

#include "support/IdleExecutor.hpp"
#include "support/RealtimeServer.hpp"
#include "support/RunTask.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace TandryRealtime {
namespace {

using Tandry::AuthEvent;
using Tandry::JSONValue;
using Tandry::Runtime::Task;
using Tandry::Testing::runTask;
using Entries = RealtimeChannel::Entries;
using Life = RealtimeChannel::Life;
using Payload = RealtimeChannel::Payload;
using json = nlohmann::json;

std::shared_ptr<Tandry::TandryClient> clientFor(const std::string& base) {
  Tandry::TandryClient::Wiring wiring;
  wiring.main = Tandry::Testing::idleExecutor();
  wiring.sessionStorage = Tandry::TandryClient::SessionStorage::memory;
  wiring.secureItems = std::make_shared<Tandry::MemorySecureStore>();
  return *Tandry::TandryClient::make(*Tandry::TandryConfiguration::make(base, "td_abc123_c_0123"), std::move(wiring));
}

// A client whose socket never reaches anything (nobody listens on port 9).
std::shared_ptr<Tandry::TandryClient> unreachableClient() { return clientFor("http://127.0.0.1:9"); }

Payload payloadOf(const json& document) { return *JSONValue::from(document)->objectValue(); }

// Counts the calls of a state listener and keeps the last map it got.
struct Heard {
  explicit Heard(RealtimeChannel& channel) {
    remove = channel.onState([this](const Entries& entries) {
      ++calls;
      last = entries;
    });
  }
  int calls = 0;
  Entries last;
  std::function<void()> remove;
};

TEST(Realtime, OneFactoryPerClientAndANewChannelEachTime) {
  auto client = unreachableClient();
  auto a = realtime(client);
  EXPECT_EQ(a, realtime(client));
  auto one = a->channel("room");
  auto two = a->channel("room");
  EXPECT_NE(one, two);
  EXPECT_EQ(one->name(), "room");
  EXPECT_TRUE(one->entries().empty());
  EXPECT_FALSE(one->synced());
  EXPECT_EQ(RealtimeChannel::lifeFrom("ephemeral"), Life::ephemeral);
  EXPECT_EQ(RealtimeChannel::lifeFrom("Durable"), std::nullopt);
  RealtimeAPI::Client api(client->transport());
  EXPECT_EQ(api.transport(), client->transport());
}

TEST(RealtimeChannel, SnapshotsReadSequenceNumbersAndEntriesLeniently) {
  auto channel = realtime(unreachableClient())->channel("room");
  Heard heard(*channel);
  EXPECT_EQ(heard.calls, 0);
  for (const json& seq : {json(-1), json(1.5), json("7"), json(nullptr), json(1e20)}) {
    channel->applySnapshot(payloadOf({{"seq", seq}, {"entries", {{"k", {{"v", 1}}}}}}));
    json missing = {{"entries", json::object()}};
    channel->applySnapshot(payloadOf(missing));
  }
  EXPECT_EQ(heard.calls, 0);
  EXPECT_FALSE(channel->synced());

  channel->applySnapshot(payloadOf({{"seq", 3}}));
  EXPECT_EQ(heard.calls, 1);
  EXPECT_TRUE(heard.last.empty());
  EXPECT_TRUE(channel->synced());

  channel->applySnapshot(payloadOf({{"seq", 9},
                                    {"entries",
                                     {{"durable", {{"v", "a"}, {"life", "durable"}}},
                                      {"capital", {{"v", 1}, {"life", "Durable"}}},
                                      {"number", {{"v", 2}, {"life", 5}}},
                                      {"bare", {{"v", json::array({1, 2})}}},
                                      {"short", {{"v", 3}, {"life", "ephemeral"}}},
                                      {"null", {{"v", nullptr}}},
                                      {"novalue", {{"life", "ephemeral"}}},
                                      {"notobject", 4}}}}));
  const Entries expected{
      {"durable", {JSONValue::string("a"), Life::durable}},
      {"capital", {JSONValue::number(1), Life::durable}},
      {"number", {JSONValue::number(2), Life::durable}},
      {"bare", {JSONValue::array({JSONValue::number(1), JSONValue::number(2)}), Life::durable}},
      {"short", {JSONValue::number(3), Life::ephemeral}},
      {"null", {JSONValue::null(), Life::durable}},
  };
  EXPECT_EQ(channel->entries(), expected);
  EXPECT_EQ(heard.last, expected);
  EXPECT_EQ(channel->seq(), 9u);
  // A lower sequence number still replaces the state.
  channel->applySnapshot(payloadOf({{"seq", 2}, {"entries", {{"x", {{"v", true}}}}}}));
  EXPECT_EQ(channel->seq(), 2u);
  EXPECT_EQ(channel->entries().size(), 1u);
  EXPECT_EQ(heard.calls, 3);
}

TEST(RealtimeChannel, DiffsApplyInOrderAndGapsTurnSyncOff) {
  auto channel = realtime(unreachableClient())->channel("room");
  Heard heard(*channel);
  // Before any snapshot nothing applies.
  channel->applyDiff(payloadOf({{"from_seq", 4}, {"seq", 5}, {"set", {{"k", {{"v", 1}}}}}}));
  EXPECT_EQ(heard.calls, 0);
  EXPECT_TRUE(channel->entries().empty());

  channel->applySnapshot(payloadOf({{"seq", 7}, {"entries", {{"old", {{"v", 0}}}, {"gone", {{"v", 0}}}}}}));
  struct Case {
    const char* what;
    json diff;
    std::uint64_t seq;
    bool synced;
    int calls;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases{
      {"missing from_seq", {{"seq", 8}}, 7, true, 1, {"gone", "old"}},
      {"fractional seq", {{"from_seq", 7}, {"seq", 8.5}}, 7, true, 1, {"gone", "old"}},
      {"in order", {{"from_seq", 7}, {"seq", 8}, {"set", {{"k", {{"v", 1}}}, {"bad", 3}}}}, 8, true, 2,
       {"gone", "k", "old"}},
      {"set and del of one key, a number in del",
       {{"from_seq", 8}, {"seq", 9}, {"set", {{"both", {{"v", 1}}}}}, {"del", json::array({"both", 5, "gone", "absent"})}},
       9, true, 3, {"k", "old"}},
      {"set and del of the wrong kinds", {{"from_seq", 9}, {"seq", 10}, {"set", json::array()}, {"del", "k"}}, 10, true, 4,
       {"k", "old"}},
      {"an old diff", {{"from_seq", 3}, {"seq", 4}}, 10, true, 4, {"k", "old"}},
      {"a gap", {{"from_seq", 11}, {"seq", 12}, {"set", {{"z", {{"v", 1}}}}}}, 10, false, 4, {"k", "old"}},
      {"in order but unsynced", {{"from_seq", 10}, {"seq", 11}}, 10, false, 4, {"k", "old"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    channel->applyDiff(payloadOf(c.diff));
    EXPECT_EQ(channel->seq(), c.seq);
    EXPECT_EQ(channel->synced(), c.synced);
    EXPECT_EQ(heard.calls, c.calls);
    std::vector<std::string> keys;
    for (const auto& [key, entry] : channel->entries()) keys.push_back(key);
    EXPECT_EQ(keys, c.keys);
  }
  // The next snapshot syncs again.
  channel->applySnapshot(payloadOf({{"seq", 20}}));
  EXPECT_TRUE(channel->synced());

  // Sequence numbers past 2^53 compare exactly.
  channel->applySnapshot(Payload{{"seq", JSONValue::unsignedNumber(9007199254740993u)}});
  channel->applyDiff(payloadOf(json::parse(R"({"from_seq":9007199254740992,"seq":9007199254740993})")));
  EXPECT_EQ(channel->seq(), 9007199254740993u);
  EXPECT_TRUE(channel->synced());
  channel->applyDiff(payloadOf(json::parse(R"({"from_seq":9007199254740993,"seq":9007199254740994,"set":{"far":{"v":1}}})")));
  EXPECT_EQ(channel->seq(), 9007199254740994u);
  EXPECT_EQ(channel->entries().count("far"), 1u);
  EXPECT_EQ(sequenceNumber(nullptr), std::nullopt);
  const auto top = JSONValue::from(json::parse("18446744073709551615"));
  EXPECT_EQ(sequenceNumber(&*top), 18446744073709551615u);
}

TEST(RealtimeChannel, ListenersRemoversLeavingAndSessionEvents) {
  auto client = unreachableClient();
  auto channel = realtime(client)->channel("room");
  Heard kept(*channel);
  // A listener that reads the entries and removes itself inside its call.
  int selfCalls = 0;
  std::function<void()> removeSelf;
  removeSelf = channel->onState([&](const Entries&) {
    ++selfCalls;
    (void)channel->entries();
    removeSelf();
    removeSelf();
  });
  channel->applySnapshot(payloadOf({{"seq", 1}, {"entries", {{"k", {{"v", 1}}}}}}));
  channel->applySnapshot(payloadOf({{"seq", 2}, {"entries", {{"k", {{"v", 1}}}}}}));
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(kept.calls, 2);
  kept.remove();
  channel->applySnapshot(payloadOf({{"seq", 3}}));
  EXPECT_EQ(kept.calls, 2);

  // Leaving a channel never joined clears the state and tells the listeners with an empty map.
  Heard heard(*channel);
  channel->applySnapshot(payloadOf({{"seq", 4}, {"entries", {{"k", {{"v", 1}}}}}}));
  runTask([&]() -> Task<void> { co_await channel->leave(); });
  EXPECT_EQ(heard.calls, 2);
  EXPECT_TRUE(heard.last.empty());
  EXPECT_EQ(channel->seq(), 0u);
  EXPECT_FALSE(channel->synced());

  struct Case {
    AuthEvent event;
    bool clears;
  };
  for (const auto& c : {Case{AuthEvent::tokenRefreshed, false}, Case{AuthEvent::userUpdated, false},
                        Case{AuthEvent::signedIn, true}, Case{AuthEvent::signedOut, true},
                        Case{AuthEvent::sessionExpired, true}}) {
    SCOPED_TRACE(static_cast<int>(c.event));
    channel->applySnapshot(payloadOf({{"seq", 5}, {"entries", {{"k", {{"v", 1}}}}}}));
    int before = heard.calls;
    channel->sessionChanged(c.event);
    EXPECT_EQ(heard.calls, before + (c.clears ? 1 : 0));
    EXPECT_EQ(channel->entries().empty(), c.clears);
  }
}

TEST(RealtimeChannel, ListenersOnOtherThreadsReadAndRemoveThemselvesWhileEventsArrive) {
  auto channel = realtime(unreachableClient())->channel("room");
  channel->applySnapshot(payloadOf({{"seq", 0}}));
  std::atomic<bool> done{false};
  std::atomic<int> told{0};
  std::atomic<std::uint64_t> applied{0};
  // At least 300 diffs, and on until a listener has been told (on a busy machine the readers may
  // start late).
  std::thread events([&] {
    for (std::uint64_t seq = 0; seq < 300 || (told == 0 && seq < 10'000'000); ++seq, applied = seq)
      channel->applyDiff(Payload{{"from_seq", JSONValue::unsignedNumber(seq)},
                                 {"seq", JSONValue::unsignedNumber(seq + 1)},
                                 {"set", JSONValue::object({{"k", JSONValue::object({{"v", JSONValue::number(double(seq))}})}})}});
    done = true;
  });
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!done) {
        // The listener may run before its remover is stored: it finds none yet and goes next time.
        struct Holder {
          std::mutex lock;
          std::function<void()> remove;
          std::atomic<bool> gone{false};
        };
        auto holder = std::make_shared<Holder>();
        auto remove = channel->onState([&, holder](const Entries& entries) {
          told += entries.size() == 1;
          (void)channel->entries();
          std::lock_guard guard(holder->lock);
          if (holder->remove) {
            holder->remove();
            holder->gone = true;
          }
        });
        {
          std::lock_guard guard(holder->lock);
          holder->remove = std::move(remove);
        }
        // One listener a reader at a time: readers that add listeners faster than the events
        // tell them would otherwise make every event tell an ever longer list.
        while (!done && !holder->gone) {
          (void)channel->entries();
          std::this_thread::yield();
        }
      }
    });
  events.join();
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(channel->seq(), applied.load());
  EXPECT_GT(told.load(), 0);
}

// --- Against the fake realtime server (plain websockets on 127.0.0.1)

#define START_SERVER(server)                                                  \
  Tandry::Testing::RealtimeServer server(std::vector<std::string>{"--plain"}); \
  if (!server.problem.empty()) GTEST_SKIP() << server.problem

// Waits in real time until `done`, for at most `seconds`.
template <class F>
bool within(F done, double seconds = 20) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

std::vector<json> framesOf(Tandry::Testing::RealtimeServer& server, const std::string& event) {
  std::vector<json> found;
  const auto received = server.command({{"cmd", "received"}});
  for (auto& text : received["frames"]) {
    auto frame = json::parse(text.get<std::string>());
    if (frame[3] == event) found.push_back(frame);
  }
  return found;
}

TEST(RealtimeChannel, JoinsSetsDeletesAndResyncsAgainstTheServer) {
  START_SERVER(server);
  server.command({{"cmd", "script"}, {"refuse", {{"realtime:room", {{"reason", "forbidden"}}}}}});
  auto client = clientFor("http://127.0.0.1:" + std::to_string(server.port));
  auto channel = realtime(client)->channel("room");
  std::atomic<int> calls{0};
  auto remove = channel->onState([&](const Entries&) { ++calls; });

  // A refused first join still wires, and joining again does not wire twice: one call per snapshot.
  std::expected<void, Tandry::TandryError> joined;
  runTask([&]() -> Task<void> { joined = co_await channel->join(); });
  ASSERT_FALSE(joined);
  EXPECT_EQ(joined.error().code, "join_refused");
  server.command({{"cmd", "script"}, {"refuse", json::object()}});
  runTask([&]() -> Task<void> { joined = co_await channel->join(); });
  ASSERT_TRUE(joined) << joined.error().message;
  runTask([&]() -> Task<void> { joined = co_await channel->join(); });
  ASSERT_TRUE(joined);
  auto snapshot = [](int seq) {
    return json::array({nullptr, nullptr, "realtime:room", "state_snapshot", {{"seq", seq}, {"entries", {{"a", {{"v", 1}}}}}}});
  };
  server.command({{"cmd", "send"}, {"frames", json::array({snapshot(1)})}});
  ASSERT_TRUE(within([&] { return channel->synced(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(calls, 1);
  // After a leave (the socket forgets the channel's handlers) the next join wires again.
  runTask([&]() -> Task<void> { co_await channel->leave(); });
  EXPECT_EQ(calls, 2);
  runTask([&]() -> Task<void> { joined = co_await channel->join(); });
  ASSERT_TRUE(joined);
  server.command({{"cmd", "send"}, {"frames", json::array({snapshot(1)})}});
  ASSERT_TRUE(within([&] { return channel->synced(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(calls, 3);

  // A set and a delete ask the backend and change nothing here.
  std::expected<void, Tandry::TandryError> set, deleted;
  // (Arguments made before the coroutine: g++ 12 miscompiles brace lists of literals in it.)
  const std::string key = "k", other = "a";
  const auto value = JSONValue::object({{"n", JSONValue::number(2)}});
  runTask([&]() -> Task<void> {
    set = co_await channel->set(key, value, Life::durable);
    deleted = co_await channel->deleteOwn(other);
  });
  ASSERT_TRUE(set);
  ASSERT_TRUE(deleted);
  ASSERT_TRUE(within([&] { return framesOf(server, "state_del").size() == 1; }));
  ASSERT_EQ(framesOf(server, "state_set").size(), 1u);
  EXPECT_EQ(framesOf(server, "state_set")[0][4], (json{{"key", "k"}, {"value", {{"n", 2}}}, {"life", "durable"}}));
  EXPECT_EQ(framesOf(server, "state_del")[0][4], (json{{"key", "a"}}));
  EXPECT_EQ(channel->entries().size(), 1u);
  EXPECT_EQ(channel->entries().count("a"), 1u);

  // A gap asks for a resync once per diff it cannot apply.
  auto diff = [](int from, int to) {
    return json::array({nullptr, nullptr, "realtime:room", "state_diff", {{"from_seq", from}, {"seq", to}}});
  };
  server.command({{"cmd", "send"}, {"frames", json::array({diff(5, 6), diff(6, 7)})}});
  EXPECT_TRUE(within([&] { return framesOf(server, "state_resync").size() == 2; }));
  EXPECT_FALSE(channel->synced());
  EXPECT_EQ(framesOf(server, "state_resync")[0][4], json::object());

  // With the server keeping the state, the resync brings a snapshot and sets come back as diffs.
  server.command({{"cmd", "script"}, {"state", true}});
  server.command({{"cmd", "send"}, {"frames", json::array({diff(8, 9)})}});
  EXPECT_TRUE(within([&] { return channel->synced() && channel->entries().empty(); }));
  EXPECT_EQ(framesOf(server, "state_resync").size(), 3u);
  runTask([&]() -> Task<void> { set = co_await channel->set(key, JSONValue::number(3), Life::ephemeral); });
  EXPECT_TRUE(within([&] {
    auto entries = channel->entries();
    return channel->synced() && entries.count("k") && entries["k"].life == Life::ephemeral;
  }));
  runTask([&]() -> Task<void> { deleted = co_await channel->deleteOwn(key); });
  EXPECT_TRUE(within([&] { return channel->entries().empty(); }));

  // A released channel is not kept alive by its handlers, and later events find nobody.
  std::weak_ptr<RealtimeChannel> weak = channel;
  remove();
  channel.reset();
  // (A handler that is telling the listeners holds it until it returns.)
  EXPECT_TRUE(within([&] { return weak.expired(); }, 5));
  server.command({{"cmd", "send"},
                  {"frames", json::array({json::array({nullptr, nullptr, "realtime:room", "state_snapshot", {{"seq", 9}}})})}});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  runTask([&]() -> Task<void> { co_await client->socket()->disconnect(); });
}

TEST(RealtimeChannel, BroadcastsReachHandlersUntilRemoved) {
  START_SERVER(server);
  auto client = clientFor("http://127.0.0.1:" + std::to_string(server.port));
  auto sender = realtime(client)->channel("lobby");
  std::atomic<int> heard{0};
  RealtimeChannel::Remover remove;
  std::expected<void, Tandry::TandryError> sent = std::unexpected(Tandry::TandryError{});
  const std::string event = "wave";
  const Payload hand{{"hand", JSONValue::string("left")}};
  std::expected<void, Tandry::TandryError> notJoined;
  runTask([&]() -> Task<void> {
    remove = co_await sender->onBroadcast(event, [&](const Payload& payload) {
      if (payload.count("hand")) ++heard;
    });
    notJoined = co_await sender->broadcast(event, Payload{});
    (void)co_await sender->join();
    sent = co_await sender->broadcast(event, hand);
  });
  ASSERT_FALSE(notJoined);
  EXPECT_EQ(notJoined.error().code, "not_joined");
  ASSERT_TRUE(sent);
  ASSERT_TRUE(within([&] { return !framesOf(server, "broadcast").empty(); }));
  EXPECT_EQ(framesOf(server, "broadcast").at(0)[4],
            (json{{"type", "broadcast"}, {"event", "wave"}, {"payload", {{"hand", "left"}}}}));
  auto wave = json::array({nullptr, nullptr, "realtime:lobby", "broadcast", {{"event", "wave"}, {"payload", {{"hand", 1}}}}});
  server.command({{"cmd", "send"}, {"frames", json::array({wave})}});
  EXPECT_TRUE(within([&] { return heard == 1; }));
  runTask([&]() -> Task<void> { co_await remove(); });
  server.command({{"cmd", "send"}, {"frames", json::array({wave})}});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(heard, 1);
  runTask([&]() -> Task<void> { co_await client->socket()->disconnect(); });
}

}  // namespace
}  // namespace TandryRealtime
