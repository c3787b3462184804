// The chat object on virtual time: update streams, listeners, the hold timer of a race, reads of
// older history, chats built from parts, the shared empty chat and a chat dropped without end().

#include "Tandro/Chat/ChatCore.hpp"
#include "Tandro/Chat/TDChat.hpp"
#include "support/RunTask.hpp"
#include "support/VirtualClock.hpp"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <atomic>
#include <thread>

namespace Tandro::ChatObjectTests {
namespace {

using Tandry::JSONValue;
using Tandry::TandryError;
using Tandry::Runtime::AsyncStream;
using Tandry::Runtime::Task;
using State = TDChat::State;
using Query = TDChat::PartsQuery;
using Page = TDChat::PartsPage;

// The conversion result is dereferenced unchecked, so a caller must pass JSON that JSONValue can
// hold.
JSONValue envelope(const nlohmann::json& json) { return *JSONValue::from(json); }

// The number serves both as the event's id and in its client_id, so said(3) folds to the item
// "message::m3". Calling it twice with one number yields a true repeat, which the duplicate tests
// rely on.
nlohmann::json said(std::int64_t seq) {
  return {{"type", "message"}, {"id", seq}, {"data", {{"client_id", "m" + std::to_string(seq)}, {"text", "said"}}}};
}

// Both ends are included: page(11, 20) holds ten events. The default cursor tells the chat that
// more history exists; pass nullopt to make this the last page. Without turns the page cannot
// count towards a read by turns.
Page page(std::int64_t from, std::int64_t to, std::optional<std::string> cursor = "older",
          std::optional<std::int64_t> turns = std::nullopt) {
  Page made;
  for (std::int64_t seq = from; seq <= to; ++seq) made.parts.push_back(envelope(said(seq)));
  made.nextCursor = std::move(cursor);
  made.turns = turns;
  return made;
}

// Keeps the order of the items, so a comparison with messages() checks order as well as content.
std::vector<std::string> ids(const State& state) {
  std::vector<std::string> all;
  for (const auto& item : state.items) all.push_back(item.id());
  return all;
}

// The expected counterpart of ids(): messages(1, 2) gives "message::m1" and "message::m2". The
// "message::" prefix must match what the chat's items report as their id.
std::vector<std::string> messages(std::int64_t from, std::int64_t to) {
  std::vector<std::string> all;
  for (std::int64_t seq = from; seq <= to; ++seq) all.push_back("message::m" + std::to_string(seq));
  return all;
}

// What a consumer of one update stream saw.
struct Seen {
  std::vector<State> states;
  // Set after the stream has returned no further state. While it is false the reader is still
  // waiting, or its task ended in an exception, which follow() swallows.
  bool finished = false;
};

// A live chat on a context of its own and virtual time.
struct Rig {
  // The callback reads me when it is called, so a test can change the user later. It captures
  // this, so the rig has to stay at its address for as long as the chat may ask.
  explicit Rig(bool replays = false) {
    chat = TDChat::make([this] { return me; }, replays,
                        TDChat::Timing{context.get_executor(), std::make_shared<Testing::VirtualClock>(time)});
  }
  // A test may have dropped the chat already, hence the null check. The three virtual seconds then
  // let readers and timers run out while the context still exists; that is longer than the longest
  // hold used in these tests, 2.35 seconds.
  ~Rig() {
    if (chat) chat->end();
    pass(3);
  }
  // Hearing an event does not by itself call listeners or resume readers. They get their turn when
  // the context runs, so tests pass a little time before they look at what was told.
  void pass(double seconds) { time.pass(context, seconds); }
  template <class F>
  void run(F work) {
    time.run(context, std::move(work));
  }
  // Reads the stream on the context until it finishes.
  std::shared_ptr<Seen> follow(AsyncStream<State> stream) {
    // Shared by the reading task and the test, so either may let go first. The test looks at it
    // between passes while the task goes on adding states.
    auto seen = std::make_shared<Seen>();
    Tandry::Testing::startTask(
        context,
        [stream = std::move(stream), seen]() mutable -> Task<void> {
          while (auto state = co_await stream.next()) seen->states.push_back(std::move(*state));
          seen->finished = true;
        },
        [](std::exception_ptr) {});
    return seen;
  }
  void hear(std::int64_t seq) { chat->hear(envelope(said(seq))); }
  TDChat::Read loadOlder(std::optional<std::int64_t> limit, std::optional<std::int64_t> turns, TDChat::Load load) {
    // A placeholder for the type's sake; the awaited result replaces it before run returns. The
    // arguments are captured by reference, which holds because run completes the task before this
    // frame ends.
    TDChat::Read result = false;
    run([&]() -> Task<void> { result = co_await chat->loadOlder(limit, turns, std::move(load)); });
    return result;
  }

  // The order of these members matters: the chat is built from the context's executor and the
  // virtual time, and members are destroyed in reverse, so the chat goes before both.
  boost::asio::io_context context;
  Tandry::Testing::VirtualTime time;
  std::optional<std::string> me = "u1";
  std::shared_ptr<TDChat> chat;
};

// A load that answers scripted pages in order and records its queries.
struct Pages {
  // An entry may be a page or an error, which lets a test script a failed load between good ones.
  std::vector<TDChat::Loaded> answers;
  std::vector<Query> queries;
  TDChat::Load load() {
    // The returned load points back at this object, so the script must outlive the reads that use
    // it.
    return [this](Query query) -> Task<TDChat::Loaded> {
      queries.push_back(query);
      // The query is recorded first, so query number n takes answer n - 1. One load more than
      // scripted makes at() throw, so an unexpected extra read cannot pass for an empty page.
      auto answer = answers.at(queries.size() - 1);
      co_return answer;
    };
  }
};

TEST(ChatObject, AStreamGivesTheCurrentStateFirstThenOnlyNewerOnesAndFinishesAtTheEnd) {
  Rig rig;
  rig.hear(1);
  auto first = rig.follow(rig.chat->updates());
  auto second = rig.follow(rig.chat->updates());
  // Both readers take their first state in this pass. Without it, event 2 could replace the
  // waiting state and the counts below would no longer hold.
  rig.pass(0.1);
  for (auto* seen : {first.get(), second.get()}) {
    ASSERT_EQ(seen->states.size(), 1u) << "a quiet chat gives its state once, then waits";
    EXPECT_EQ(ids(seen->states[0]), messages(1, 1));
    EXPECT_FALSE(seen->finished);
  }
  // The pass between events 2 and 3 makes them two separate states. Heard back to back they would
  // be merged into one, and three states would not be reached.
  rig.hear(2);
  rig.pass(0.1);
  rig.hear(3);
  rig.hear(3);  // a repeat changes nothing
  rig.pass(0.1);
  for (auto* seen : {first.get(), second.get()}) {
    ASSERT_EQ(seen->states.size(), 3u);
    EXPECT_EQ(ids(seen->states[1]), messages(1, 2));
    EXPECT_EQ(ids(seen->states[2]), messages(1, 3));
  }
  rig.chat->end();
  // Ending twice must be harmless: the second call neither adds a state nor disturbs the finish.
  rig.chat->end();
  rig.pass(0.1);
  for (auto* seen : {first.get(), second.get()}) {
    EXPECT_TRUE(seen->finished);
    EXPECT_EQ(seen->states.size(), 3u) << "the final state was seen already: not given twice";
  }

  // On an ended chat a new stream gives the final state and finishes.
  auto late = rig.follow(rig.chat->updates());
  rig.hear(4);
  rig.pass(0.1);
  EXPECT_TRUE(late->finished);
  ASSERT_EQ(late->states.size(), 1u);
  EXPECT_EQ(ids(late->states[0]), messages(1, 3)) << "events after the end change nothing";
}

TEST(ChatObject, ASlowReaderGetsOnlyTheNewestStateAndTheFinalOneAtTheEnd) {
  Rig rig;
  // The stream is opened before the first event, so an empty state waits in it at first. Twenty
  // newer ones then replace it in turn.
  auto stream = rig.chat->updates();
  for (std::int64_t seq = 1; seq <= 20; ++seq) {
    rig.hear(seq);
    rig.pass(0.01);  // each change told while nobody reads
  }
  std::vector<State> read;
  rig.run([&]() -> Task<void> {
    // This takes the state with all twenty messages. The end follows at once, so the loop after it
    // would collect a second entry if the end repeated a state already read.
    read.push_back(*co_await stream.next());
    rig.chat->end();
    while (auto state = co_await stream.next()) read.push_back(*state);
  });
  ASSERT_EQ(read.size(), 1u) << "only the newest state waited, and the end adds none newer";
  EXPECT_EQ(ids(read[0]), messages(1, 20));
}

TEST(ChatObject, AChatDroppedWithoutEndFinishesItsStreamsWithTheFinalState) {
  Rig rig;
  auto stream = rig.chat->updates();
  // Watches the chat without owning it. After the reset below, it expires only if neither the
  // stream nor a queued task still holds the chat.
  std::weak_ptr<TDChat> watch = rig.chat;
  rig.hear(1);
  rig.chat.reset();
  rig.pass(0.1);
  EXPECT_TRUE(watch.expired()) << "the stream does not keep the chat alive";
  std::vector<State> read;
  rig.run([&]() -> Task<void> {
    while (auto state = co_await stream.next()) read.push_back(*state);
  });
  ASSERT_EQ(read.size(), 1u) << "the first state was never read; only the newest stays";
  EXPECT_EQ(ids(read[0]), messages(1, 1));
}

TEST(ChatObject, ListenersAreToldOutsideTheLockOncePerPassAndCancelOnce) {
  Rig rig;
  std::vector<std::vector<std::string>> told;
  TDChat::Cancel cancel;
  cancel = rig.chat->onChange([&](const State& state) {
    // The listener calls state() on the same chat, so the chat must have released its lock before
    // telling. Listeners are told with a copy-like snapshot whose ids are kept here for later
    // checks.
    told.push_back(ids(state));
    // Reading the chat from inside the listener does not deadlock.
    EXPECT_EQ(ids(rig.chat->state()).size(), told.back().size());
  });
  EXPECT_TRUE(told.empty()) << "registering tells nothing";
  rig.hear(1);
  rig.hear(2);  // before the loop runs: coalesced
  rig.pass(0.1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], messages(1, 2));
  rig.hear(3);
  rig.pass(0.1);
  EXPECT_EQ(told.size(), 2u);
  cancel();
  cancel();
  rig.hear(4);
  rig.pass(0.1);
  EXPECT_EQ(told.size(), 2u);

  // On an ended chat a listener is registered and never called; its cancel outlives the chat.
  rig.chat->end();
  int late = 0;
  auto lateCancel = rig.chat->onChange([&](const State&) { ++late; });
  rig.hear(5);
  rig.pass(0.1);
  EXPECT_EQ(late, 0);
  rig.chat.reset();
  // The chat is already gone, so the cancel function must cope without it.
  lateCancel();
}

TEST(ChatObject, AReplayingTopicHoldsLiveEventsUntilTheTimerSettlesTheRace) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> live;
    // Virtual seconds after the last live event when the race is still open, and when it settled.
    double stillHeld;
    double settled;
    std::vector<std::string> items;
  };
  // The page 11 to 20 is loaded before the live events. Events 18 to 20 are already in it, so
  // settling adds nothing visible. Events 5 and 6 lie before it with a gap of 7 to 10, so nothing
  // shows an overlap and they stay held longer, then appear in front.
  const std::vector<Case> cases{
      {"an overlap with the page settles after the quiet", {18, 19, 20}, 0.1, 0.35, messages(11, 20)},
      {"events older than the page wait for the longest hold", {5, 6}, 1.7, 2.35,
       [] {
         auto all = messages(5, 6);
         auto page = messages(11, 20);
         all.insert(all.end(), page.begin(), page.end());
         return all;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(true);
    Pages pages{{page(11, 20)}};
    ASSERT_EQ(rig.loadOlder(std::nullopt, std::nullopt, pages.load()), TDChat::Read(true));
    int told = 0;
    auto cancel = rig.chat->onChange([&](const State&) { ++told; });
    for (auto seq : c.live) rig.hear(seq);
    rig.pass(c.stillHeld);
    EXPECT_EQ(ids(rig.chat->state()), messages(11, 20)) << "held, not folded";
    EXPECT_EQ(told, 0);
    // Passes just the remainder, so the total since the last live event is c.settled: for the
    // second case 2.35 - 1.7 = 0.65 more seconds.
    rig.pass(c.settled - c.stillHeld);
    EXPECT_EQ(ids(rig.chat->state()), c.items);
    if (c.live.front() < 11) {
      EXPECT_EQ(told, 1) << "the older part is a change";
    }
    // After the race live events are applied at once.
    rig.hear(21);
    rig.pass(0.01);
    EXPECT_EQ(ids(rig.chat->state()).back(), "message::m21");
  }

  // A live event past the page settles at once, without waiting for the timer.
  Rig rig(true);
  Pages pages{{page(11, 20)}};
  rig.loadOlder(std::nullopt, std::nullopt, pages.load());
  rig.hear(19);
  rig.hear(20);
  // No time passes between this event and the check below, so the state must already hold 19, 20
  // and 21 when hear returns.
  rig.hear(21);
  EXPECT_EQ(ids(rig.chat->state()), [] {
    auto all = messages(11, 21);
    return all;
  }());
}

TEST(ChatObject, OlderReadsCheckTheirArgumentsFirst) {
  struct Case {
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> turns;
    std::optional<std::string> message;
  };
  const std::string turnsMessage = "loadOlder: turns is how many more of the chat's turns to read back to, 1 to 20 (got ";
  const std::vector<Case> cases{
      {10, 2, "loadOlder: limit (events) or turns (turns), not both"},
      {std::nullopt, 0, turnsMessage + "0)"},
      {std::nullopt, 21, turnsMessage + "21)"},
      {std::nullopt, -3, turnsMessage + "-3)"},
      {std::nullopt, 1, std::nullopt},
      {std::nullopt, 20, std::nullopt},
      {5000, std::nullopt, std::nullopt},  // a caller's own load gets any limit
  };
  // Runs the cases on an ended chat too: bad arguments are still an error there, while good ones
  // succeed without calling the load.
  for (bool ended : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.message.value_or("accepted"));
      Rig rig;
      if (ended) rig.chat->end();
      // The page has no cursor, so an accepted read stops after one load. With turns 20 it counts
      // one turn, 19 remain, and the end of history stops it.
      Pages pages{{page(1, 2, std::nullopt, 1)}};
      auto result = rig.loadOlder(c.limit, c.turns, pages.load());
      if (!c.message) {
        // Tests that the read holds a value rather than an error. The value itself is false here,
        // since no older history is left.
        ASSERT_TRUE(result);
        EXPECT_EQ(pages.queries.size(), ended ? 0u : 1u);
        continue;
      }
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), (TandryError{"ListChatParts", 0, "invalid_request", *c.message, {}, {}, {}}));
      EXPECT_TRUE(pages.queries.empty());
    }
  }
}

TEST(ChatObject, OlderReadsByLimitOrTurnsAndTheEndOfHistory) {
  {
    SCOPED_TRACE("neither: one page of 300 events");
    Rig rig;
    rig.hear(40);
    Pages pages{{page(30, 39, std::nullopt)}};
    EXPECT_EQ(rig.loadOlder(std::nullopt, std::nullopt, pages.load()), TDChat::Read(false));
    ASSERT_EQ(pages.queries.size(), 1u);
    // The fields are before, cursor, limit and turns. With no cursor yet, the read starts before
    // the oldest event held, 40, and takes the default limit of 300.
    EXPECT_EQ(pages.queries[0], (Query{40, std::nullopt, 300, std::nullopt}));
    EXPECT_FALSE(rig.chat->hasOlder());
    EXPECT_EQ(rig.loadOlder(std::nullopt, std::nullopt, pages.load()), TDChat::Read(false));
    EXPECT_EQ(pages.queries.size(), 1u) << "no history left: no read";
    EXPECT_EQ(ids(rig.chat->state()), messages(30, 40));
  }
  struct Case {
    const char* what;
    std::vector<Page> pages;
    std::size_t loads;
    bool older;
  };
  // The read asks for five turns. In the first case 2, 2 and 1 bring the remainder from 5 to 3, 1
  // and 0, so it stops after three loads. The others stop early because the count is unusable, the
  // cursor makes no progress or no cursor is left.
  const std::vector<Case> cases{
      {"turns add up", {page(8, 9, "c1", 2), page(6, 7, "c2", 2), page(4, 5, "c3", 1)}, 3, true},
      {"a page without turns stops", {page(8, 9, "c1", 2), page(6, 7, "c2")}, 2, true},
      {"a negative count stops", {page(8, 9, "c1", -1)}, 1, true},
      {"the same cursor again stops", {page(8, 9, "c1", 1), page(6, 7, "c1", 1)}, 2, true},
      {"history runs out", {page(8, 9, "c1", 1), page(6, 7, std::nullopt, 1)}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    Pages pages;
    for (const auto& made : c.pages) pages.answers.emplace_back(made);
    EXPECT_EQ(rig.loadOlder(std::nullopt, 5, pages.load()), TDChat::Read(c.older));
    EXPECT_EQ(pages.queries.size(), c.loads);
    EXPECT_EQ(pages.queries[0], (Query{std::nullopt, std::nullopt, std::nullopt, 5}));
    if (c.loads > 1) {
      // Later loads carry the cursor and what is left of the turns: after a first page of 2 the
      // second query asks for 5 - 2 = 3.
      EXPECT_EQ(pages.queries[1], (Query{std::nullopt, "c1", std::nullopt, 5 - *c.pages[0].turns}));
    }
  }
}

TEST(ChatObject, OneOlderReadAtATimeAndAFailureFreesTheSlot) {
  Rig rig;
  Pages pages;
  pages.answers = {std::unexpected(TandryError{"ListChatParts", 503, "unavailable", "later", {}, {}, {}}),
                   page(1, 2, "c1")};
  std::vector<TDChat::Read> results;
  // The wait comes before the query is recorded and answered, which keeps the first read in flight
  // long enough for a second one to join it.
  auto slowLoad = [&](Query query) -> Task<TDChat::Loaded> {
    co_await rig.time.sleep(1);
    co_return co_await pages.load()(std::move(query));
  };
  rig.run([&]() -> Task<void> {
    // Two overlapping reads share one load; the second one's arguments are checked, not used.
    Tandry::Testing::startTask(
        rig.context,
        [&]() -> Task<void> { results.push_back(co_await rig.chat->loadOlder(std::nullopt, 3, slowLoad)); },
        [](std::exception_ptr) {});
    co_await rig.time.sleep(0.5);  // the first read is loading
    results.push_back(co_await rig.chat->loadOlder(7, std::nullopt, slowLoad));
    // Gives the first reader's task time to store its result too, as both readers are resumed by
    // the same finished load.
    co_await rig.time.sleep(0.1);
  });
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(pages.queries.size(), 1u);
  for (const auto& result : results) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "unavailable") << "the load's failure passes through unchanged";
  }
  EXPECT_TRUE(rig.chat->hasOlder());
  EXPECT_TRUE(ids(rig.chat->state()).empty()) << "a failed load changes nothing";

  EXPECT_EQ(rig.loadOlder(std::nullopt, std::nullopt, slowLoad), TDChat::Read(true)) << "the slot is free again";
  ASSERT_EQ(pages.queries.size(), 2u);
  EXPECT_EQ(pages.queries[0], (Query{std::nullopt, std::nullopt, std::nullopt, 3}))
      << "the first caller's read ran; the joining caller's limit was not used";
  EXPECT_EQ(pages.queries[1], (Query{std::nullopt, std::nullopt, 300, std::nullopt}))
      << "the next read starts where the failed one did";
  EXPECT_EQ(ids(rig.chat->state()), messages(1, 2));
}

TEST(ChatObject, AnEndDuringAReadKeepsThePageOutAndTheReadGivesFalse) {
  Rig rig;
  auto load = [&](Query) -> Task<TDChat::Loaded> {
    // The chat ends while its own load is running. The page returned next has a cursor, yet the
    // read must report false and add nothing.
    rig.chat->end();
    co_return page(1, 2);
  };
  EXPECT_EQ(rig.loadOlder(std::nullopt, std::nullopt, load), TDChat::Read(false));
  EXPECT_TRUE(ids(rig.chat->state()).empty());
}

TEST(ChatObject, ChatsFromPartsAndTheSharedEmptyChat) {
  EXPECT_EQ(TDChat::folded({}, std::nullopt), TDChat::folded({}, "u1"));
  EXPECT_TRUE(TDChat::folded({}, std::nullopt).items.empty());
  // Five entries leave two items: 2 is taken, the unknown type and the bare number are skipped, 1
  // follows, and the second 2 is a repeat. The result is not sorted by id.
  auto state = TDChat::folded({envelope(said(2)), envelope({{"type", "nothing"}}), JSONValue::number(3),
                               envelope(said(1)), envelope(said(2))},
                              "u1");
  EXPECT_EQ(ids(state), (std::vector<std::string>{"message::m2", "message::m1"}))
      << "in the order given, undecodable parts skipped, a repeat taken once";

  auto chat = TDChat::fromParts({envelope(said(1))}, "u1");
  EXPECT_FALSE(chat->hasOlder()) << "built from parts, ended";
  chat->hear(envelope(said(5)));
  EXPECT_EQ(ids(chat->state()), messages(1, 1));

  const auto& empty = TDChat::sharedEmpty();
  EXPECT_EQ(empty, TDChat::sharedEmpty());
  EXPECT_FALSE(empty->hasOlder());
  EXPECT_TRUE(empty->state().items.empty());
  std::vector<State> read;
  int loads = 0;
  // Starts as true so that the false checked below must come from the read itself.
  TDChat::Read older = true;
  Tandry::Testing::runTask([&]() -> Task<void> {
    auto stream = empty->updates();
    while (auto got = co_await stream.next()) read.push_back(*got);
    older = co_await empty->loadOlder(std::nullopt, std::nullopt, [&](Query) -> Task<TDChat::Loaded> {
      ++loads;
      co_return Page{};
    });
  });
  EXPECT_EQ(read.size(), 1u);
  EXPECT_EQ(older, TDChat::Read(false));
  EXPECT_EQ(loads, 0);
}

TEST(ChatObject, PayloadBytesThatAreNoEventAreDropped) {
  Rig rig;
  int told = 0;
  auto cancel = rig.chat->onChange([&](const State&) { ++told; });
  // Covers empty bytes, text that is no JSON, an array, a message lacking its id and data, and
  // JSON cut off midway. None of them may throw or tell the listener.
  for (const char* bytes : {"", "not json", "[1,2]", R"({"type":"message"})", "{\"type\":\"mess"})
    rig.chat->hear(std::string_view(bytes));
  rig.pass(0.1);
  EXPECT_EQ(told, 0);
  // The dumped string lives until this statement ends, so the chat has to be done with the bytes,
  // or have copied them, when hear returns.
  rig.chat->hear(std::string_view(said(1).dump()));
  rig.pass(0.1);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(ids(rig.chat->state()), messages(1, 1));
}

TEST(ChatObject, EventsHeardOnManyThreadsAreEachTakenOnceAndTheStreamEndsWithAllOfThem) {
  auto chat = TDChat::make([] { return std::optional<std::string>("u1"); }, false);
  auto stream = chat->updates();
  // Atomic because the listener may run on a different thread from the test.
  std::atomic<int> told{0};
  auto cancel = chat->onChange([&](const State&) { ++told; });
  std::vector<std::thread> threads;
  // Each thread covers 1 to 200 once from its own offset: thread 0 begins with 1 + 1 = 2 and wraps
  // to 1 at the end, while thread 1 begins with 1 + 51 = 52. The threads therefore race on repeats
  // as well as on new events.
  for (int thread = 0; thread < 4; ++thread)
    threads.emplace_back([&chat, thread] {
      // Every thread hears every event; a quarter of them first.
      for (std::int64_t seq = 1; seq <= 200; ++seq) chat->hear(envelope(said(1 + (seq + thread * 50) % 200)));
    });
  // The threads use the chat through a reference to this local pointer, so they must finish before
  // it is reset.
  for (auto& thread : threads) thread.join();
  chat.reset();  // dropped without end(): the stream still ends
  std::vector<State> read;
  Tandry::Testing::runTask([&]() -> Task<void> {
    while (auto state = co_await stream.next()) read.push_back(*state);
  });
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(read.back().items.size(), 200u);
  EXPECT_LE(read.size(), 2u) << "only the newest state waits";
}

TEST(ChatObject, TheMineFlagsFollowTheCurrentUser) {
  Rig rig;
  // With no current user, even a message that names an author cannot be marked as mine.
  rig.me = std::nullopt;
  rig.chat->hear(envelope({{"type", "message"},
                           {"id", 1},
                           {"data", {{"client_id", "m1"}, {"text", "hi"}, {"author", "u1"}}}}));
  ASSERT_EQ(rig.chat->state().messages.size(), 1u);
  EXPECT_FALSE(rig.chat->state().messages[0]->mine);
  // Changing the user does not notify the chat. The flag of the old message turns when the next
  // event causes the state to be built again.
  rig.me = "u1";
  rig.hear(2);  // the next projection asks again
  EXPECT_TRUE(rig.chat->state().messages[0]->mine);
}

}  // namespace
}  // namespace Tandro::ChatObjectTests
