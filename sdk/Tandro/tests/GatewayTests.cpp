// Gateways: errors, topic patterns, joins through the backend client, handles over a scripted
// transport, and the socket transport against the in-memory realtime server and the fake realtime
// server over TLS.

#include "Tandro/Chat/State.hpp"
#include "Tandro/Gateway/SocketGateways.hpp"
#include "Tandro/TndBackendClient.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include "support/RunTask.hpp"
#include "support/RealtimeServer.hpp"
#include "support/ScriptedGateways.hpp"

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_set>

namespace Tandro {
namespace {

using Tandry::Runtime::Task;
using Testing::ScriptedGateways;
using json = nlohmann::json;

// A room of notes: two event names, durable, a reply read from {"ok": text}.
struct RoomGateway {
  struct Event {
    std::string name;
    std::string text;
  };
  struct Send {
    std::string text;
  };
  using Reply = std::string;
  std::string id;

  // The topic must fit this pattern before a join goes out. With id "a" it is "room:a", which
  // fits; with an empty id it is "room:", which does not.
  static std::string_view pattern() { return "room:{id}"; }
  static bool durable() { return true; }
  static std::vector<std::string> eventNames() { return {"msg", "note"}; }
  std::string topic() const { return "room:" + id; }
  // There are three outcomes: an event to hand on, an empty optional for a message to pass over in
  // silence, and a failure for data that cannot be read. A handler hears only the first.
  static std::expected<std::optional<Event>, TDGatewayCodingFailure> decodeEvent(const std::string& name,
                                                                                const std::string& data) {
    // With exceptions turned off, bad JSON gives a discarded value that is not an object. The
    // checks below must keep their order, since looking up a key is only valid once the value is
    // known to be an object.
    auto parsed = json::parse(data, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("text") || !parsed["text"].is_string())
      return std::unexpected(TDGatewayCodingFailure{std::nullopt, "no text"});
    if (parsed["text"] == "skip") return std::optional<Event>();
    return std::optional<Event>(Event{name, parsed["text"]});
  }
  // A failure may carry an error of its own, which reaches the sender unchanged ("too long").
  // Without one, the handle reports invalidMessage instead.
  static std::expected<TDGatewayMessage, TDGatewayCodingFailure> encode(const Send& message) {
    if (message.text == "unencodable") return std::unexpected(TDGatewayCodingFailure{std::nullopt, "no"});
    if (message.text == "own error") return std::unexpected(TDGatewayCodingFailure{TDGatewayError{"too long"}, ""});
    return TDGatewayMessage{"msg", json{{"text", message.text}}.dump()};
  }
  // Works like encode: an own error passes through as it is, and a failure without one becomes
  // undecodableReply.
  static std::expected<Reply, TDGatewayCodingFailure> decodeReply(const std::string& data, const Send&) {
    auto parsed = json::parse(data, nullptr, false);
    if (parsed.is_object() && parsed.contains("own")) return std::unexpected(TDGatewayCodingFailure{TDGatewayError{"odd reply"}, ""});
    if (!parsed.is_object() || !parsed.contains("ok") || !parsed["ok"].is_string())
      return std::unexpected(TDGatewayCodingFailure{std::nullopt, "no ok"});
    return parsed["ok"].get<std::string>();
  }
};

// A topic without events and without a log.
struct QuietGateway {
  using Event = int;
  using Send = int;
  using Reply = int;
  // The pattern has no placeholder, so the topic must be equal to it.
  static std::string_view pattern() { return "quiet"; }
  // Not durable means a join that asks for history still sends no log position.
  static bool durable() { return false; }
  static std::vector<std::string> eventNames() { return {}; }
  std::string topic() const { return "quiet"; }
  static std::expected<std::optional<int>, TDGatewayCodingFailure> decodeEvent(const std::string&, const std::string&) {
    return std::optional<int>(1);
  }
  static std::expected<TDGatewayMessage, TDGatewayCodingFailure> encode(const int&) { return TDGatewayMessage{"n", "{}"}; }
  static std::expected<int, TDGatewayCodingFailure> decodeReply(const std::string&, const int&) { return 0; }
};

using RoomHandle = std::shared_ptr<GatewayHandle<RoomGateway>>;

// Member order matters. The context is declared first and so destroyed last, and the transport
// must exist before the client's initialiser copies the pointer.
struct Rig {
  boost::asio::io_context context;
  std::shared_ptr<ScriptedGateways> transport = std::make_shared<ScriptedGateways>();
  TndBackendClient client = [&] {
    TndBackendClient made;
    made.gateways = transport;
    return made;
  }();

  // Runs the work and everything it started on the rig's context, which outlives the handles.
  void run(std::move_only_function<Task<void>()> work) {
    std::exception_ptr failure;
    Tandry::Testing::startTask(context, std::move(work), [&](std::exception_ptr e) { failure = e; });
    // A context that ran out of work counts as stopped, and a second run would return at once. The
    // restart lets one rig run many pieces of work.
    context.restart();
    context.run();
    if (failure) std::rethrow_exception(failure);
  }
  // Gives a null handle when the join fails, so tests that need the error call the client
  // themselves.
  RoomHandle join(const std::string& id = "a", bool history = false) {
    RoomHandle handle;
    run([&]() -> Task<void> {
      const RoomGateway gateway{id};
      auto joined = co_await client.join(gateway, history);
      if (joined) handle = *joined;
    });
    return handle;
  }
};

// Waits by time for what runs on the SDK's executor.
template <class F>
bool eventually(F done, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last check after the deadline, for a condition that became true during the final sleep.
  return done();
}

TEST(GatewayErrors, EqualityHashAndText) {
  TDGatewayError a{"not joined"}, b{"not joined"};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, TDGatewayError::notJoined());
  EXPECT_EQ(std::hash<TDGatewayError>()(a), std::hash<TDGatewayError>()(b));
  EXPECT_EQ(a.description(), "TDGatewayError(not joined)");
  // Equality goes by the exact reason text. The named error is spelled "rate_limited", so the same
  // words with a space make a different error.
  EXPECT_NE(TDGatewayError{"rate limited"}, TDGatewayError::rateLimited());
  const std::vector<std::pair<TDGatewayError, std::string>> named{
      {TDGatewayError::unauthorized(), "unauthorized"},   {TDGatewayError::unavailable(), "unavailable"},
      {TDGatewayError::forbidden(), "forbidden"},         {TDGatewayError::rateLimited(), "rate_limited"},
      {TDGatewayError::noReply(), "no reply"},            {TDGatewayError::socketClosed(), "socket closed"},
      {TDGatewayError::notJoined(), "not joined"},        {TDGatewayError::notConnected(), "not connected"},
      {TDGatewayError::invalidParams(), "invalid params"}, {TDGatewayError::invalidMessage(), "invalid message"},
      {TDGatewayError::undecodableReply(), "undecodable reply"}};
  std::unordered_set<TDGatewayError> distinct;
  for (const auto& [error, reason] : named) {
    EXPECT_EQ(error.reason, reason);
    distinct.insert(error);
  }
  // If two of the named errors had the same reason, the set would be smaller than the list.
  EXPECT_EQ(distinct.size(), named.size());
}

TEST(GatewayTopics, PatternsFitByPartAndCase) {
  struct Case {
    std::string topic, pattern;
    bool fits;
  };
  // Topic and pattern are compared part by part between colons. "producer:a:b" has three parts
  // against two, so it does not fit, and a placeholder does not take an empty part. Empty parts do
  // match each other, as in "a::b", and "{}" without a name is plain text, so it fits only itself.
  const std::vector<Case> cases{
      {"producer:c_42", "producer:{chatId}", true},
      {"producer:", "producer:{chatId}", false},
      {"producer:a:b", "producer:{chatId}", false},
      {"Producer:c_42", "producer:{chatId}", false},
      {"producer", "producer:{chatId}", false},
      {"x:{}", "x:{}", true},
      {"x:y", "x:{}", false},
      {"a::b", "a::b", true},
      {"a:b:c", "{x}:b:{y}", true},
      {"", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(topicFits(c.topic, c.pattern), c.fits) << c.topic << " / " << c.pattern;
}

TEST(GatewayJoin, PatternAndTransportAreCheckedFirstAndHistoryAsksForTheLog) {
  Rig rig;
  std::expected<RoomHandle, TDGatewayError> empty, unconnected;
  TndBackendClient bare;
  rig.run([&]() -> Task<void> {
    const RoomGateway blank{""}, room{"a"};
    // This client has no transport and the id is blank, so both checks would fail. Getting
    // invalidParams shows that the pattern is checked first.
    empty = co_await bare.join(blank, true);
    unconnected = co_await bare.join(room, true);
  });
  EXPECT_EQ(empty.error(), TDGatewayError::invalidParams());
  EXPECT_EQ(unconnected.error(), TDGatewayError::notConnected());

  struct Case {
    bool history;
    bool quiet;
    std::string joined;
  };
  // The log position is sent only when history is asked for and the gateway is durable. {true,
  // false} gives "after=0", while the quiet gateway with history gives a bare join.
  for (const auto& c : std::vector<Case>{{true, false, "join room:a after=0"},
                                         {false, false, "join room:a"},
                                         {true, true, "join quiet"}}) {
    rig.transport->clearLog();
    rig.run([&]() -> Task<void> {
      if (c.quiet) {
        const QuietGateway quiet;
        auto handle = co_await rig.client.join(quiet, c.history);
        EXPECT_TRUE(handle);
        if (handle) co_await (*handle)->leave();
      } else {
        const RoomGateway room{"a"};
        auto handle = co_await rig.client.join(room, c.history);
        EXPECT_TRUE(handle);
        if (handle) co_await (*handle)->leave();
      }
    });
    auto log = rig.transport->log();
    // Entry 0 is a call made ahead of the join, so the join itself is at index 1. The assertion
    // keeps that index in range.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], c.joined);
  }
  EXPECT_EQ(rig.transport->live(), 0u);
}

TEST(GatewayJoin, FailuresPassUnchangedAndADisconnectDuringTheJoinLeavesAgain) {
  Rig rig;
  // One queued failure is used up by one join, so the second join below gets past it and meets the
  // disconnect.
  rig.transport->joinFailures.push_back(TDGatewayError::forbidden());
  std::expected<RoomHandle, TDGatewayError> refused;
  const RoomGateway room{"a"};
  rig.run([&]() -> Task<void> { refused = co_await rig.client.join(room, false); });
  EXPECT_EQ(refused.error(), TDGatewayError::forbidden());
  EXPECT_EQ(rig.transport->live(), 0u);
  EXPECT_EQ(rig.transport->joins("room:a"), 0);

  // Here the transport is closed while the join is still under way. The caller must get
  // socketClosed rather than a handle, and the join has to be undone, hence the zero counts.
  rig.transport->closeDuringJoin = true;
  std::expected<RoomHandle, TDGatewayError> closed;
  rig.run([&]() -> Task<void> { closed = co_await rig.client.join(room, false); });
  EXPECT_EQ(closed.error(), TDGatewayError::socketClosed());
  EXPECT_EQ(rig.transport->joins("room:a"), 0);
  EXPECT_EQ(rig.transport->live(), 0u);
}

TEST(GatewayHandles, EventsAreDecodedAndRegistrationsEndWithTheHandle) {
  Rig rig;
  auto handle = rig.join();
  ASSERT_TRUE(handle);
  std::vector<std::string> heard;
  GatewayHandle<RoomGateway>::Id id{};
  rig.run([&]() -> Task<void> {
    // One call subscribes to each event name of the gateway, here two, and returns a single id for
    // both.
    id = co_await handle->on([&](const RoomGateway::Event& e) { heard.push_back(e.name + ":" + e.text); });
  });
  EXPECT_EQ(rig.transport->registrations("room:a", "msg"), 1u);
  EXPECT_EQ(rig.transport->registrations("room:a", "note"), 1u);
  // Of five deliveries two are heard. "not json" fails to decode, "skip" decodes to an empty
  // optional, and "other" is not among the event names, so nothing is subscribed to it. A bad
  // message must not end the subscription, which the last delivery shows.
  rig.transport->deliver("room:a", "msg", R"({"text":"one"})");
  rig.transport->deliver("room:a", "msg", "not json");
  rig.transport->deliver("room:a", "note", R"({"text":"skip"})");
  rig.transport->deliver("room:a", "other", R"({"text":"never"})");
  rig.transport->deliver("room:a", "note", R"({"text":"two"})");
  EXPECT_EQ(heard, (std::vector<std::string>{"msg:one", "note:two"}));

  // off removes both subscriptions; an unknown id does nothing.
  rig.run([&]() -> Task<void> {
    co_await handle->off(id);
    co_await handle->off(GatewayHandle<RoomGateway>::Id::random());
  });
  EXPECT_EQ(rig.transport->registrations("room:a", "msg"), 0u);
  rig.transport->deliver("room:a", "msg", R"({"text":"late"})");
  EXPECT_EQ(heard.size(), 2u);

  // After leave: on gives fresh ids and registers nothing; leave again calls nothing.
  rig.run([&]() -> Task<void> {
    co_await handle->on([&](const RoomGateway::Event&) { heard.push_back("x"); });
    co_await handle->leave();
    // Cleared after the first leave, so whatever is logged from here on would come from a handle
    // that has already left. The test expects nothing.
    rig.transport->clearLog();
    auto first = co_await handle->on([&](const RoomGateway::Event&) { heard.push_back("after"); });
    auto second = co_await handle->on([&](const RoomGateway::Event&) { heard.push_back("after"); });
    EXPECT_NE(first, second);
    co_await handle->off(first);
    co_await handle->leave();
  });
  EXPECT_TRUE(rig.transport->log().empty());
  EXPECT_EQ(rig.transport->joins("room:a"), 0);
  EXPECT_EQ(rig.transport->live(), 0u);
  rig.transport->deliver("room:a", "msg", R"({"text":"gone"})");
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(handle->topic(), "room:a");
  // The sequence number is read from the transport by topic, so it is still available after the
  // handle has left.
  rig.transport->seqs["room:a"] = 9;
  std::optional<std::uint64_t> seq;
  rig.run([&]() -> Task<void> { seq = co_await handle->seq(); });
  EXPECT_EQ(seq, 9u);
}

TEST(GatewayHandles, AnOnWaitingDuringLeaveUndoesItsSubscriptions) {
  Rig rig;
  auto handle = rig.join();
  std::atomic<int> heard = 0;
  rig.run([&]() -> Task<void> {
    // Both tasks go on the same executor, so they take turns and do not run at the same time. That
    // makes the order fixed: the leave gets its turn while the on is suspended.
    auto executor = co_await boost::asio::this_coro::executor;
    // The on starts first and waits at its first subscription; the leave runs in between.
    Tandry::Runtime::spawn(executor, [&]() -> Task<void> { co_await handle->on([&](const auto&) { ++heard; }); });
    Tandry::Runtime::spawn(executor, [&]() -> Task<void> { co_await handle->leave(); });
    co_return;
  });
  // When the on resumes it finds the handle left and must give back what it had just subscribed.
  // Otherwise that subscription would stay with no one to remove it.
  EXPECT_EQ(rig.transport->live(), 0u);
  rig.transport->deliver("room:a", "msg", R"({"text":"x"})");
  EXPECT_EQ(heard, 0);
  // A handle without events registers an id with no tokens.
  std::shared_ptr<GatewayHandle<QuietGateway>> quiet;
  rig.run([&]() -> Task<void> {
    const QuietGateway gateway;
    auto joined = co_await rig.client.join(gateway, false);
    quiet = *joined;
    // Cleared after the join, so an empty log proves that neither on nor off called the transport.
    rig.transport->clearLog();
    auto id = co_await quiet->on([](const int&) {});
    co_await quiet->off(id);
  });
  EXPECT_TRUE(rig.transport->log().empty());
}

TEST(GatewayHandles, SendEncodesChecksTheJoinAndReadsTheReply) {
  struct Case {
    std::string text;
    bool left;
    std::optional<TDGatewayError> transportFails;
    std::string reply;
    std::expected<std::string, TDGatewayError> result;
  };
  // The "unencodable" case has also left the room and still gives invalidMessage, so encoding
  // comes before the join check. A "null" reply is valid JSON but no object, which makes it
  // undecodable.
  const std::vector<Case> cases{
      {"hi", false, {}, R"({"ok":"fine"})", "fine"},
      {"unencodable", true, {}, "", std::unexpected(TDGatewayError::invalidMessage())},
      {"own error", false, {}, "", std::unexpected(TDGatewayError{"too long"})},
      {"hi", true, {}, R"({"ok":"fine"})", std::unexpected(TDGatewayError::notJoined())},
      {"hi", false, TDGatewayError::noReply(), "", std::unexpected(TDGatewayError::noReply())},
      {"hi", false, {}, "null", std::unexpected(TDGatewayError::undecodableReply())},
      {"hi", false, {}, R"({"own":1})", std::unexpected(TDGatewayError{"odd reply"})},
  };
  for (const auto& c : cases) {
    // A new rig for each case, because a leave, a failure or a reply set on the transport would
    // carry over to the next one.
    Rig rig;
    auto handle = rig.join();
    rig.transport->sendFailure = c.transportFails;
    rig.transport->reply = c.reply;
    std::optional<std::expected<std::string, TDGatewayError>> got;
    rig.run([&]() -> Task<void> {
      if (c.left) co_await handle->leave();
      RoomGateway::Send message{c.text};
      got = co_await handle->send(std::move(message));
    });
    EXPECT_EQ(*got, c.result) << c.text;
  }
}

TEST(GatewayHandles, ADroppedHandleCleansUpAndAClosedSocketMakesHandlesLeave) {
  Rig rig;
  auto handle = rig.join();
  rig.run([&]() -> Task<void> { co_await handle->on([](const auto&) {}); });
  EXPECT_EQ(rig.transport->joins("room:a"), 1);
  handle.reset();
  // A destructor cannot wait, so the clean-up runs as a task elsewhere. The test has to poll for
  // both the join and the subscriptions to go.
  EXPECT_TRUE(eventually([&] { return rig.transport->joins("room:a") == 0 && rig.transport->live() == 0; }));

  // The socket closes the channel: the handle leaves through a task of its own.
  auto first = rig.join();
  auto second = rig.join();
  // The transport counts joins per handle, so two handles on one topic make two, and both must be
  // undone after the close.
  EXPECT_EQ(rig.transport->joins("room:a"), 2);
  std::expected<std::string, TDGatewayError> sent;
  rig.run([&]() -> Task<void> {
    rig.transport->close("room:a");
    // The yields let the leave tasks started by the close run first. Without them the send could
    // still find the handle joined.
    co_await Tandry::Runtime::yield();
    co_await Tandry::Runtime::yield();
    RoomGateway::Send message{"hi"};
    sent = co_await first->send(std::move(message));
  });
  EXPECT_EQ(sent.error(), TDGatewayError::notJoined());
  EXPECT_EQ(rig.transport->joins("room:a"), 0);
  EXPECT_EQ(rig.transport->live(), 0u);

  // With the transport gone a dropped handle does nothing.
  auto orphan = rig.join("b");
  // These handles hold the transport as well. They must go first, or the weak pointer could not
  // expire when the orphan is dropped.
  first.reset();
  second.reset();
  std::weak_ptr<ScriptedGateways> weak = rig.transport;
  rig.client.gateways.reset();
  rig.transport.reset();
  EXPECT_FALSE(weak.expired());  // the handle still holds it
  orphan.reset();
  // Expired right after the reset, so a dropped handle does not keep the transport alive for its
  // clean-up.
  EXPECT_TRUE(weak.expired());
}

// A chat topic: the hosted chat's "chat" events, as raw JSON text; it sends nothing.
struct ChatRoom : TDChatTopic {
  using Event = std::string;
  using Send = TDNoSend;
  using Reply = std::string;
  std::string id;

  static std::string_view pattern() { return "producer:{chatId}"; }
  static bool durable() { return true; }
  static std::vector<std::string> eventNames() { return {"chat"}; }
  std::string topic() const { return "producer:" + id; }
  // The text is passed on unread and does not fail here, so bad JSON reaches the handlers of this
  // gateway as it came.
  static std::expected<std::optional<Event>, TDGatewayCodingFailure> decodeEvent(const std::string&,
                                                                                const std::string& data) {
    return std::optional<Event>(data);
  }
  // A topic that sends nothing still needs this function for the handle template, so it refuses
  // whatever it is given.
  static std::expected<TDGatewayMessage, TDGatewayCodingFailure> encode(const Send&) {
    return std::unexpected(TDGatewayCodingFailure{TDGatewayError::invalidMessage(), ""});
  }
  static std::expected<Reply, TDGatewayCodingFailure> decodeReply(const std::string&, const Send&) {
    return std::unexpected(TDGatewayCodingFailure{TDGatewayError::undecodableReply(), ""});
  }
};
using ChatHandle = std::shared_ptr<GatewayHandle<ChatRoom>>;

// A text chunk of response `response` on the chat topic.
std::string textChunk(const std::string& response, const std::string& text, std::int64_t seq) {
  // The offset is 0 in each chunk, so the text counts from the start of the response. "Hello"
  // followed by "Hello there" gives "Hello there", not both in a row.
  return json{{"type", "text"}, {"id", seq}, {"data", {{"response_id", response}, {"offset", 0}, {"text", text}}}}.dump();
}

// Gives an empty string both for an unknown response and for one without text, so tests compare
// with text that is not empty.
std::string replyText(const std::shared_ptr<TDChat>& chat, const std::string& response) {
  for (const auto& r : chat->state().responses)
    if (r->id == response) return r->text.str();
  return "";
}

// A rig whose client shares one chat registry, as the SDK client's modules do.
struct ChatRig : Rig {
  // The registry member has its initialiser run before this body, so the client gets a pointer
  // that is already set.
  ChatRig() { client.chats = chats; }
  ChatHandle joinChat(const std::string& id = "c1", bool history = true) {
    ChatHandle handle;
    run([&]() -> Task<void> {
      // The empty braces initialise the base class, which comes first in the aggregate; the id
      // follows.
      const ChatRoom room{{}, id};
      auto joined = co_await client.join(room, history);
      if (joined) handle = *joined;
    });
    return handle;
  }
  std::int64_t holds(const std::string& topic) {
    // Starts at -1 so that a count that was not read cannot pass for zero holders.
    std::int64_t n = -1;
    run([&]() -> Task<void> { n = co_await chats->count(topic); });
    return n;
  }
  // Whether the chat has ended: its update stream finishes (the test's context would hang otherwise).
  bool ended(const std::shared_ptr<TDChat>& chat) {
    bool finished = false;
    run([&]() -> Task<void> {
      auto updates = chat->updates();
      // The updates themselves do not matter. The loop drains them until the stream reports its
      // end.
      while (co_await updates.next()) {
      }
      finished = true;
    });
    return finished;
  }
  std::shared_ptr<GatewayChats> chats = GatewayChats::make();
};

TEST(GatewayChats, JoinsOfOneTopicShareOneChatFedByOneSubscription) {
  ChatRig rig;
  auto first = rig.joinChat("c1", true);
  auto second = rig.joinChat("c1", false);  // another history value: the first chat, as it was made
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->chat(), second->chat());
  EXPECT_NE(first->chat(), TDChat::sharedEmpty());
  EXPECT_EQ(rig.holds("producer:c1"), 2);
  // Two joins but one subscription: the shared chat listens once for the topic, however many
  // handles it has. A second subscription would feed it each message twice.
  EXPECT_EQ(rig.transport->registrations("producer:c1", "chat"), 1u);
  EXPECT_EQ(rig.transport->joins("producer:c1"), 2);

  auto chat = first->chat();
  rig.transport->deliver("producer:c1", "chat", textChunk("r1", "Hello", 1));
  rig.transport->deliver("producer:c1", "chat", "not json");  // dropped; the subscription goes on
  // Checked after the bad message, which must neither change the text nor stop the chat.
  EXPECT_EQ(replyText(chat, "r1"), "Hello");

  // One leave: the chat still hears the topic.
  rig.run([&]() -> Task<void> { co_await first->leave(); });
  EXPECT_EQ(rig.holds("producer:c1"), 1);
  rig.transport->deliver("producer:c1", "chat", textChunk("r1", "Hello there", 2));
  EXPECT_EQ(replyText(chat, "r1"), "Hello there");
  EXPECT_EQ(first->chat(), chat);  // a handle that left keeps its chat

  // The last one: the chat ends and its subscription goes.
  rig.run([&]() -> Task<void> { co_await second->leave(); });
  EXPECT_EQ(rig.holds("producer:c1"), 0);
  EXPECT_EQ(rig.transport->registrations("producer:c1", "chat"), 0u);
  EXPECT_TRUE(rig.ended(chat));
  EXPECT_EQ(rig.transport->live(), 0u);
  EXPECT_EQ(second->chat(), chat);

  // An ended chat is never handed out again.
  auto again = rig.joinChat("c1");
  ASSERT_TRUE(again);
  // The registry let go of the first chat when its last holder left, so a new join has to make a
  // new chat.
  EXPECT_NE(again->chat(), chat);
  rig.run([&]() -> Task<void> { co_await again->leave(); });

  // Releasing a topic nobody holds does nothing.
  rig.transport->clearLog();
  rig.run([&]() -> Task<void> { co_await rig.chats->release("producer:never"); });
  EXPECT_TRUE(rig.transport->log().empty());
}

TEST(GatewayChats, AFailedJoinOrADisconnectDuringItLetsTheChatGo) {
  struct Case {
    const char* name;
    bool refuse;
    bool closeDuring;
    TDGatewayError error;
  };
  for (const auto& c : std::vector<Case>{{"refused", true, false, TDGatewayError::forbidden()},
                                         {"closed during the join", false, true, TDGatewayError::socketClosed()}}) {
    SCOPED_TRACE(c.name);
    // Each case gets its own rig, since closeDuringJoin stays set on the transport.
    ChatRig rig;
    if (c.refuse) rig.transport->joinFailures.push_back(c.error);
    rig.transport->closeDuringJoin = c.closeDuring;
    std::optional<std::expected<ChatHandle, TDGatewayError>> failed;
    rig.run([&]() -> Task<void> {
      const ChatRoom room{{}, "c2"};
      failed = co_await rig.client.join(room, true);
    });
    // The outer optional says whether the join came back at all, the inner value whether it
    // failed. Both are needed before the error may be read.
    ASSERT_TRUE(failed && !*failed);
    EXPECT_EQ(failed->error(), c.error);
    // No hold may be left behind by a failed join, or the topic's chat would stay in the registry
    // without a handle to release it.
    EXPECT_EQ(rig.holds("producer:c2"), 0);
    EXPECT_EQ(rig.transport->joins("producer:c2"), 0);
    EXPECT_EQ(rig.transport->live(), 0u);
  }

  // A failed join next to a held one only drops its own hold.
  ChatRig rig;
  auto held = rig.joinChat("c3");
  rig.transport->joinFailures.push_back(TDGatewayError::forbidden());
  // The refused join shares the chat of the held handle for a moment. Giving back its hold takes
  // the count from 2 to 1 and must not end the chat.
  EXPECT_FALSE(rig.joinChat("c3"));
  EXPECT_EQ(rig.holds("producer:c3"), 1);
  rig.transport->deliver("producer:c3", "chat", textChunk("r", "still here", 1));
  EXPECT_EQ(replyText(held->chat(), "r"), "still here");
}

TEST(GatewayChats, DroppedHandlesReleaseAndHandlesWithoutAJoinGiveTheSharedEmptyChat) {
  ChatRig rig;
  auto handle = rig.joinChat("c4");
  // This copy keeps the chat object reachable after the handle is dropped, so the test can check
  // that it ended.
  auto chat = handle->chat();
  handle.reset();
  // Each poll runs the rig's context to read the count, while the clean-up itself is waited for by
  // time.
  EXPECT_TRUE(eventually([&] { return rig.holds("producer:c4") == 0 && rig.transport->live() == 0; }));
  EXPECT_EQ(rig.transport->joins("producer:c4"), 0);
  EXPECT_TRUE(rig.ended(chat));

  // Made without a join: the one empty chat, every time, before and after leaving.
  rig.transport->clearLog();
  auto bare = GatewayHandle<ChatRoom>::make(ChatRoom{{}, "c5"}, rig.transport);
  EXPECT_EQ(bare->chat(), TDChat::sharedEmpty());
  rig.run([&]() -> Task<void> { co_await bare->leave(); });
  EXPECT_EQ(bare->chat(), TDChat::sharedEmpty());
  EXPECT_TRUE(rig.transport->log().empty());

  // A dropped handle whose registry is gone still undoes its join and nothing more.
  auto orphan = rig.joinChat("c6");
  // The rig and its client each own the registry, so both pointers have to be cleared for it to go
  // away.
  rig.client.chats.reset();
  rig.chats.reset();
  orphan.reset();
  EXPECT_TRUE(eventually([&] { return rig.transport->joins("producer:c6") == 0; }));
}

TEST(GatewayChats, AClientWithoutARegistryStillGetsAChatOfItsOwn) {
  Rig rig;  // gateways, no chats
  ChatHandle handle;
  rig.run([&]() -> Task<void> {
    const ChatRoom room{{}, "c7"};
    auto joined = co_await rig.client.join(room, true);
    if (joined) handle = *joined;
  });
  ASSERT_TRUE(handle);
  // Without a registry the join makes a chat for this handle alone. The shared empty chat is only
  // for handles made without a join.
  EXPECT_NE(handle->chat(), TDChat::sharedEmpty());
  rig.transport->deliver("producer:c7", "chat", textChunk("r", "own", 1));
  EXPECT_EQ(replyText(handle->chat(), "r"), "own");
  rig.run([&]() -> Task<void> { co_await handle->leave(); });
  EXPECT_EQ(rig.transport->live(), 0u);
}

}  // namespace
}  // namespace Tandro

namespace Tandro {
namespace {

using Tandry::Testing::Live;
using Tandry::Testing::RealtimeServer;

// The socket transport and gateway handles over real websockets and TLS.
struct LiveGateways {
  // The initialisers depend on the member order below: the gateways are built from the socket
  // inside live, which must exist by then.
  explicit LiveGateways(RealtimeServer& server) : live(server), gateways(SocketGateways::make(live.socket)) {
    client.gateways = gateways;
  }
  template <class F>
  bool until(F done, double seconds = 30) { return live.until(std::move(done), seconds); }
  // Starts the read and drives the connection until it is done. A topic that is not in the map has
  // no holders and counts as 0.
  std::int64_t holders(const std::string& topic) {
    std::optional<GatewayHolders> read;
    live.start([&]() -> Task<void> { read = co_await gateways->holders(); });
    until([&] { return read.has_value(); });
    auto found = read->count.find(topic);
    return found == read->count.end() ? 0 : found->second;
  }
  // The server keeps each received frame as text. A frame is an array with the topic at index 2,
  // the event name at 3 and the payload at 4, so the filter looks at index 3.
  std::vector<json> framesOf(RealtimeServer& server, const std::string& event) {
    std::vector<json> found;
    const json received = server.command({{"cmd", "received"}});
    for (auto& text : received["frames"]) {
      auto frame = json::parse(text.get<std::string>());
      if (frame[3] == event) found.push_back(frame);
    }
    return found;
  }

  Live live;
  std::shared_ptr<SocketGateways> gateways;
  TndBackendClient client;
};

TEST(SocketGateways, FailuresMapToGatewayErrors) {
  using Tandry::JSONValue;
  struct Case {
    std::string code;
    std::optional<JSONValue> body;
    std::string reason;
  };
  // A refusal gives the reason from its body, or "unavailable" when that is missing or empty.
  // Codes without such a body are put into the words of the gateway errors, so "not_joined"
  // becomes "not joined". An unmapped code such as "channel_left" is passed on as it stands.
  const std::vector<Case> cases{
      {"join_refused", JSONValue::object({{"reason", JSONValue::string("forbidden")}}), "forbidden"},
      {"join_refused", JSONValue::object({{"reason", JSONValue::string("")}}), "unavailable"},
      {"broadcast_refused", JSONValue::object({}), "unavailable"},
      {"no reply", JSONValue::object({{"reason", JSONValue::string("no reply")}}), "no reply"},
      {"not_joined", std::nullopt, "not joined"},
      {"socket_closed", std::nullopt, "socket closed"},
      {"channel_left", std::nullopt, "channel_left"},
      {"join_failed", JSONValue::string("odd"), "join_failed"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SocketGateways::gatewayError(Tandry::TandryError{"realtime.join", 0, c.code, "", {}, {}, c.body}).reason,
              c.reason)
        << c.code;
  GatewayHolders holders;
  // Release returns true when nobody holds the topic any more. After two holds the first release
  // gives false and the second true. A topic that was not held also gives true and leaves no entry
  // in the map.
  holders.hold("t");
  holders.hold("t");
  EXPECT_FALSE(holders.release("t"));
  EXPECT_TRUE(holders.release("t"));
  EXPECT_TRUE(holders.count.empty());
  EXPECT_TRUE(holders.release("never"));
  EXPECT_TRUE(holders.count.empty());
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, which must be the
// test itself. The server is declared in the test's scope and lives until its end.
#define START_SERVER(server)      \
  RealtimeServer server;          \
  if (!server.problem.empty()) GTEST_SKIP() << server.problem

TEST(SocketGateways, HoldersShareOneChannelAndSubscriptionsWaitForTheJoin) {
  START_SERVER(server);
  // On the wire topics carry the prefix "realtime:", so the refusal names "realtime:room:locked"
  // for the topic "room:locked".
  server.command({{"cmd", "script"}, {"refuse", {{"realtime:room:locked", {{"reason", "forbidden"}}}}}});
  LiveGateways rig(server);
  std::vector<std::string> heard;
  // The optional is empty until its join has finished. The joins run one after another in a single
  // task, so waiting for the last one covers all three.
  std::optional<std::expected<RoomHandle, TDGatewayError>> first, second, locked;
  rig.live.start([&]() -> Task<void> {
    // Subscribed before any join: heard once the channel joins.
    co_await rig.gateways->gatewaySubscribe("room:a", "msg", [&](const std::string& bytes) { heard.push_back(bytes); });
    const RoomGateway room{"a"}, closedRoom{"locked"};
    first = co_await rig.client.join(room, true);
    second = co_await rig.client.join(room, false);
    locked = co_await rig.client.join(closedRoom, false);
  });
  ASSERT_TRUE(rig.until([&] { return locked.has_value(); }));
  ASSERT_TRUE(*first && *second);
  EXPECT_EQ(locked->error(), TDGatewayError::forbidden());
  EXPECT_EQ(rig.holders("room:a"), 2);
  EXPECT_EQ(rig.holders("room:locked"), 0);
  auto joins = rig.framesOf(server, "phx_join");
  std::size_t roomJoins = 0;
  for (auto& frame : joins) roomJoins += frame[2] == "realtime:room:a";
  // Both handles use one channel, so the server sees one join for the topic. It carries the log
  // position 0 that the first join asked for.
  EXPECT_EQ(roomJoins, 1u);
  EXPECT_EQ(joins.at(0)[4]["config"]["log"]["after"], 0);

  // Broadcasts reach the early subscription as JSON and the handle as decoded events.
  std::vector<std::string> decoded;
  bool registered = false;
  rig.live.start([&]() -> Task<void> {
    co_await (**first)->on([&](const RoomGateway::Event& e) { decoded.push_back(e.text); });
    registered = true;
  });
  ASSERT_TRUE(rig.until([&] { return registered; }));
  // The second message has no payload. The raw subscription hears it as "{}", while the handle
  // cannot decode it for lack of a text, so only "hello" is added there. It still moves the
  // sequence number to 4.
  server.command({{"cmd", "send"},
                  {"frames", json::array({json::array({nullptr, nullptr, "realtime:room:a", "broadcast",
                                                       {{"event", "msg"}, {"seq", 3}, {"payload", {{"text", "hello"}}}}}),
                                          json::array({nullptr, nullptr, "realtime:room:a", "broadcast",
                                                       {{"event", "msg"}, {"seq", 4}}})})}});
  ASSERT_TRUE(rig.until([&] { return heard.size() == 2; }));
  EXPECT_EQ(json::parse(heard[0]), (json{{"text", "hello"}}));
  EXPECT_EQ(heard[1], "{}");
  EXPECT_EQ(decoded, (std::vector<std::string>{"hello"}));
  std::optional<std::optional<std::uint64_t>> seq, unknown;
  rig.live.start([&]() -> Task<void> {
    seq = co_await (**first)->seq();
    unknown = co_await rig.gateways->gatewaySeq("room:none");
  });
  ASSERT_TRUE(rig.until([&] { return unknown.has_value(); }));
  EXPECT_EQ(*seq, 4u);
  EXPECT_EQ(*unknown, std::nullopt);

  // One leave keeps the channel; the second leaves it.
  bool oneLeft = false, bothLeft = false;
  rig.live.start([&]() -> Task<void> {
    co_await (**first)->leave();
    oneLeft = true;
  });
  ASSERT_TRUE(rig.until([&] { return oneLeft; }));
  EXPECT_EQ(rig.holders("room:a"), 1);
  // The channel is left only when the last holder goes. An early leave frame would cut off the
  // second handle.
  EXPECT_TRUE(rig.framesOf(server, "phx_leave").empty());
  rig.live.start([&]() -> Task<void> {
    co_await (**second)->leave();
    // Leaving a topic that was not joined and removing an unknown token must both finish quietly,
    // without sending a leave frame.
    co_await rig.gateways->gatewayLeave("room:never");
    co_await rig.gateways->gatewayUnsubscribe(GatewayTransport::Token::random());
    bothLeft = true;
  });
  ASSERT_TRUE(rig.until([&] { return bothLeft; }));
  EXPECT_EQ(rig.holders("room:a"), 0);
  // The frame may reach the server a little after the leave call has returned, so the test waits
  // for it instead of checking once.
  ASSERT_TRUE(rig.until([&] { return rig.framesOf(server, "phx_leave").size() == 1; }, 5));
}

TEST(SocketGateways, AChatTopicFeedsItsSharedChatOverTheSocket) {
  START_SERVER(server);
  LiveGateways rig(server);
  // Set before the joins, since both must find the same registry to share one chat.
  rig.client.chats = GatewayChats::make();
  std::optional<std::expected<ChatHandle, TDGatewayError>> first, second;
  rig.live.start([&]() -> Task<void> {
    const ChatRoom room{{}, "c9"};
    first = co_await rig.client.join(room, true);
    second = co_await rig.client.join(room, true);
  });
  ASSERT_TRUE(rig.until([&] { return second.has_value(); }));
  ASSERT_TRUE(*first && *second);
  auto chat = (**first)->chat();
  EXPECT_EQ(chat, (**second)->chat());
  // Sends one "chat" broadcast from the server. The payload is the chunk itself, and the gateway
  // hands its JSON text to the chat.
  const auto broadcast = [&](json payload, int seq) {
    server.command({{"cmd", "send"},
                    {"frames", json::array({json::array({nullptr, nullptr, "realtime:producer:c9", "broadcast",
                                                         {{"event", "chat"}, {"seq", seq}, {"payload", payload}}})})}});
  };
  broadcast({{"type", "text"}, {"id", 1}, {"data", {{"response_id", "r"}, {"offset", 0}, {"text", "Over the wire"}}}}, 1);
  ASSERT_TRUE(rig.until([&] { return replyText(chat, "r") == "Over the wire"; }));

  bool left = false;
  rig.live.start([&]() -> Task<void> {
    co_await (**first)->leave();
    co_await (**second)->leave();
    left = true;
  });
  ASSERT_TRUE(rig.until([&] { return left; }));
  EXPECT_EQ(rig.holders("producer:c9"), 0);
  // Heard no more once both have left.
  broadcast({{"type", "text"}, {"id", 2}, {"data", {{"response_id", "r"}, {"offset", 0}, {"text", "Too late"}}}}, 2);
  // Nothing signals that a message was not heard. The pause gives it time to arrive; without it
  // the check below could pass too early.
  rig.live.settle(0.3);
  EXPECT_EQ(replyText(chat, "r"), "Over the wire");
}

TEST(SocketGateways, SendsCheckTheirPayloadAndReadTheReply) {
  START_SERVER(server);
  LiveGateways rig(server);
  using Sent = std::expected<std::string, TDGatewayError>;
  std::optional<Sent> notJoined;
  bool joined = false;
  rig.live.start([&]() -> Task<void> {
    // Sent before the join on purpose: the gateway must answer notJoined by itself, as there is no
    // channel for the message.
    notJoined = co_await rig.gateways->gatewaySend("room:a", "msg", "{}");
    joined = (co_await rig.gateways->gatewayJoin("room:a", std::nullopt)).has_value();
  });
  ASSERT_TRUE(rig.until([&] { return joined; }));
  EXPECT_EQ(notJoined->error(), TDGatewayError::notJoined());

  struct Case {
    std::string payload;
    json reply;  // [status, response] of the server; null: the default
    Sent result;
  };
  // A payload must be a JSON object; arrays, strings, numbers and broken JSON are refused. The
  // result is the text found under "reply" in the response, or "null" when there is none. An empty
  // reason in an error counts as unavailable.
  const std::vector<Case> cases{
      {"[1]", nullptr, std::unexpected(TDGatewayError::invalidMessage())},
      {"\"text\"", nullptr, std::unexpected(TDGatewayError::invalidMessage())},
      {"7", nullptr, std::unexpected(TDGatewayError::invalidMessage())},
      {"not json", nullptr, std::unexpected(TDGatewayError::invalidMessage())},
      {R"({"text":"hi"})", nullptr, "null"},
      {R"({"text":"hi"})", json::array({"ok", {{"reply", {{"ok", "fine"}}}}}), R"({"ok":"fine"})"},
      {R"({"text":"hi"})", json::array({"error", {{"reason", "forbidden"}}}), std::unexpected(TDGatewayError::forbidden())},
      {R"({"text":"hi"})", json::array({"error", {{"reason", ""}}}), std::unexpected(TDGatewayError::unavailable())},
  };
  for (const auto& c : cases) {
    // The default reply is written out for null cases too, so the reply scripted for the case
    // before does not stay in force.
    server.command({{"cmd", "script"}, {"broadcast_reply", c.reply.is_null() ? json::array({"ok", json::object()}) : c.reply}});
    // The server's list of frames grows over the loop, so each case compares with the count just
    // before its own send.
    auto before = rig.framesOf(server, "broadcast").size();
    std::optional<Sent> got;
    rig.live.start([&]() -> Task<void> { got = co_await rig.gateways->gatewaySend("room:a", "msg", c.payload); });
    ASSERT_TRUE(rig.until([&] { return got.has_value(); }));
    EXPECT_EQ(*got, c.result) << c.payload;
    auto sent = rig.framesOf(server, "broadcast");
    // Anything but invalidMessage means the message went out, also when the server then refused
    // it. "[1]" must leave the count as it was, while the "forbidden" case must add one frame.
    if (c.result || c.result.error() != TDGatewayError::invalidMessage()) {
      ASSERT_EQ(sent.size(), before + 1);
      EXPECT_EQ(sent.back()[4], (json{{"type", "broadcast"}, {"event", "msg"}, {"payload", json::parse(c.payload)}}));
    } else {
      EXPECT_EQ(sent.size(), before) << c.payload;
    }
  }
}

TEST(SocketGateways, ADisconnectMakesJoinedHandlesLeave) {
  START_SERVER(server);
  LiveGateways rig(server);
  std::optional<std::expected<RoomHandle, TDGatewayError>> handle;
  // Kept outside the coroutine, so it outlives the join that refers to it.
  const RoomGateway room{"a"};
  rig.live.start([&]() -> Task<void> { handle = co_await rig.client.join(room, false); });
  ASSERT_TRUE(rig.until([&] { return handle.has_value(); }));
  ASSERT_TRUE(*handle);
  EXPECT_EQ(rig.holders("room:a"), 1);
  bool disconnected = false;
  rig.live.start([&]() -> Task<void> {
    co_await rig.live.socket->disconnect();
    disconnected = true;
  });
  ASSERT_TRUE(rig.until([&] { return disconnected; }));
  // The handle leaves in a task of its own after the disconnect has returned, so its hold is
  // waited for rather than checked at once.
  ASSERT_TRUE(rig.until([&] { return rig.holders("room:a") == 0; }, 10));
  std::optional<std::expected<std::string, TDGatewayError>> sent;
  rig.live.start([&]() -> Task<void> {
    RoomGateway::Send message{"hi"};
    sent = co_await (**handle)->send(std::move(message));
  });
  ASSERT_TRUE(rig.until([&] { return sent.has_value(); }));
  // The handle is still there and can be called, but it counts as left, so the send fails at the
  // join check.
  EXPECT_EQ(sent->error(), TDGatewayError::notJoined());
}

}  // namespace
}  // namespace Tandro
