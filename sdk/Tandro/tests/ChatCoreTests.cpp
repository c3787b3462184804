/*
 * Tests how one chat core merges live events with pages of history. hear() takes a live event,
 * takePage() an older page, tick() moves the hold timer on and end() closes the chat; items()
 * reads the merged order back as ids. A core built with true may hold live events back after a
 * page until it is clear on which side of the page they belong, and this is called racing. Times
 * are passed in as values, so nothing here waits. The last test compares random mixtures of both
 * deliveries with a plain replay in order.
 */
#include "Tandro/Chat/ChatCore.hpp"
#include "chat/ChatSummary.hpp"

#include <gtest/gtest.h>

#include <random>

namespace Tandro {
namespace {

using namespace std::chrono_literals;
using Tandry::JSONValue;
using Core = TDChat::Core;

JSONValue envelope(const nlohmann::json& json) { return *JSONValue::from(json); }

// A message with its sequence number: its item is "message::m" and the number.
nlohmann::json said(std::int64_t seq) {
  return {{"type", "message"}, {"id", seq}, {"data", {{"client_id", "m" + std::to_string(seq)}, {"text", "said"}}}};
}
// A chunk has no "id" and so no sequence number. The core cannot recognise a repeat by number and
// has to rely on the response id and the offset.
nlohmann::json chunk(const std::string& response, std::int64_t offset, const std::string& text) {
  return {{"type", "text"}, {"data", {{"response_id", response}, {"offset", offset}, {"text", text}}}};
}
ChatEvent event(const nlohmann::json& json) { return *ChatEvent::decode(envelope(json)); }

// Both ends are included: page(5, 9) holds five messages. A cursor means that older history
// remains, and passing nullopt marks the last page.
TDChat::PartsPage page(std::int64_t from, std::int64_t to, std::optional<std::string> cursor = "older") {
  TDChat::PartsPage made;
  for (std::int64_t seq = from; seq <= to; ++seq) made.parts.push_back(envelope(said(seq)));
  made.nextCursor = std::move(cursor);
  return made;
}

// The order of the ids is what most merge tests check, since a wrongly placed event shows up as a
// swapped id.
std::vector<std::string> items(Core& core) {
  std::vector<std::string> ids;
  for (const auto& item : core.state(std::nullopt).items) ids.push_back(item.id());
  return ids;
}

// Includes both ends and repeats the id form that said() leads to, so messages(5, 6) is
// "message::m5", "message::m6".
std::vector<std::string> messages(std::int64_t from, std::int64_t to) {
  std::vector<std::string> ids;
  for (std::int64_t seq = from; seq <= to; ++seq) ids.push_back("message::m" + std::to_string(seq));
  return ids;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> lists) {
  std::vector<std::string> all;
  for (const auto& list : lists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

// A fixed zero point. Tests add offsets such as 150ms to it, which makes the timer limits exact
// and independent of the machine's speed.
const Core::Instant start{};

TEST(ChatMerge, WithoutReplaysAPageIsHistoryAndLaterRepeatsAreAbsorbed) {
  Core core(false, start);
  EXPECT_TRUE(core.takePage(page(5, 9)));
  EXPECT_FALSE(core.racing);
  EXPECT_FALSE(core.hear(event(said(10)), start).tell) << "a telling loop is already asked for and picks this up";
  core.telling = false;  // the loop ran
  EXPECT_TRUE(core.hear(event(chunk("r", 0, "x")), start).tell) << "the first change after it asks again";
  core.telling = false;  // the loop ran
  EXPECT_TRUE(core.hear(event(said(11)), start).tell);
  core.telling = false;
  // Sequence number 7 lies inside the page 5 to 9 already taken. The unchanged version proves that
  // the repeat left no trace, not merely that the items look the same.
  auto version = core.version;
  auto heard = core.hear(event(said(7)), start);
  EXPECT_FALSE(heard.tell);
  EXPECT_FALSE(heard.wait);
  EXPECT_EQ(core.version, version);
  EXPECT_EQ(items(core), joined({messages(5, 10), {"response:r"}, messages(11, 11)}));
  // Live and paged ranges are tracked apart: 10 is the first live number, and the chunk, having
  // none, does not affect it.
  EXPECT_EQ(core.oldestLive, 10);
  EXPECT_EQ(core.pagedFrom, 5);
  EXPECT_EQ(core.pagedTo, 9);
}

TEST(ChatMerge, EventsWithoutSequenceNumbersAreTakenEveryTime) {
  Core core(false, start);
  core.hear(event(chunk("r", 0, "ab")), start);
  core.hear(event(chunk("r", 0, "ab")), start);
  // Both chunks count as taken, yet the text does not double. They share offset 0, so after two
  // live deliveries and one from history it is still "ab".
  EXPECT_EQ(core.channelTaken, 2);
  TDChat::PartsPage history{{envelope(chunk("r", 0, "ab"))}, std::nullopt, std::nullopt};
  core.takePage(history);
  EXPECT_EQ(core.pastTaken, 1);
  EXPECT_TRUE(core.olderDone);
  EXPECT_EQ(core.state(std::nullopt).responses[0]->text, "ab");

  // Voice closings without a seq: once from pages, every time live.
  nlohmann::json closing{{"type", "voice"}, {"data", {{"voice_id", "v"}, {"status", "closed"}}}};
  Core paged(false, start);
  paged.takePage({{envelope(closing)}, "c1", std::nullopt});
  paged.takePage({{envelope(closing)}, "c2", std::nullopt});
  EXPECT_EQ(paged.pastTaken, 1);
  Core heard(false, start);
  heard.hear(event(closing), start);
  heard.hear(event(closing), start);
  EXPECT_EQ(heard.channelTaken, 2);
}

TEST(ChatMerge, ARaceSettledByANewerLiveEvent) {
  Core core(true, start);
  core.takePage(page(11, 20));
  ASSERT_TRUE(core.racing);
  core.telling = false;
  // 18 lies inside the page 11 to 20, so it could be a repeat and is held. Only the first held
  // event asks for a timer; the next two rely on the same one.
  EXPECT_TRUE(core.hear(event(said(18)), start + 10ms).wait) << "the hold timer starts once";
  EXPECT_FALSE(core.hear(event(said(19)), start + 20ms).wait);
  EXPECT_FALSE(core.hear(event(said(20)), start + 30ms).wait);
  EXPECT_EQ(items(core), messages(11, 20)) << "held events wait";
  // 21 is newer than anything in the page, which settles the race without the timer: 18, 19 and 20
  // are known repeats, and 21 is applied.
  auto heard = core.hear(event(said(21)), start + 40ms);
  EXPECT_TRUE(heard.tell);
  EXPECT_FALSE(core.racing);
  EXPECT_EQ(core.channelTaken, 1) << "the overlap 18 to 20 is dropped";
  EXPECT_EQ(items(core), messages(11, 21));
  EXPECT_EQ(core.tick(start + 300ms).done, true) << "the timer stops once the race is over";
  EXPECT_FALSE(core.waiting);
}

TEST(ChatMerge, ARaceSettledByAge) {
  Core core(true, start);
  core.takePage(page(11, 20, "cursor1"));
  core.telling = false;
  core.hear(event(said(5)), start);
  core.hear(event(said(6)), start + 10ms);
  // The last event came at 10ms, so only 140ms have passed in silence here.
  EXPECT_FALSE(core.tick(start + 150ms).done) << "not yet quiet";
  // Silence alone does not settle it. 5 and 6 are not in the page 11 to 20, so nothing shows yet
  // where they belong, and the core waits until the limit at 2000ms.
  EXPECT_FALSE(core.tick(start + 300ms).done) << "both are older than the page and not taken: hold on";
  EXPECT_FALSE(core.tick(start + 1990ms).done);
  auto ticked = core.tick(start + 2000ms);
  EXPECT_TRUE(ticked.done);
  EXPECT_TRUE(ticked.tell);
  EXPECT_EQ(items(core), joined({messages(5, 6), messages(11, 20)}));
  EXPECT_EQ(core.pagedFrom, 5);
  EXPECT_EQ(core.oldestLive, 5);
  // The held 5 and 6 now stand before the page, so history starts at 5. The cursor belonged to a
  // page that began at 11 and is dropped, and the next query goes by number instead.
  EXPECT_EQ(core.olderCursor, std::nullopt);
  auto query = core.nextQuery(std::nullopt, std::nullopt);
  ASSERT_TRUE(query);
  EXPECT_EQ(*query, (TDChat::PartsQuery{5, std::nullopt, 300, std::nullopt})) << "the next read asks for events before 5";
}

TEST(ChatMerge, ARaceSettledWhereAHeldEventMeetsThePage) {
  Core core(true, start);
  core.takePage(page(11, 20));
  // Of the held events, 15 and 16 are also in the page and give the meeting point. 3 was heard
  // before them and goes in front of the page; the chunk was heard after them and counts as live.
  core.hear(event(said(3)), start);
  core.hear(event(said(15)), start);
  core.hear(event(said(16)), start);
  core.hear(event(chunk("after", 0, "z")), start + 5ms);
  // 95ms of silence after the chunk at 5ms is too short; the 155ms reached in the next check is
  // enough.
  EXPECT_FALSE(core.tick(start + 100ms).done);
  EXPECT_TRUE(core.tick(start + 160ms).done) << "quiet, and a held seq is in the history";
  // Before the matched run: older, whatever its seq; after it: applied live.
  EXPECT_EQ(items(core), joined({messages(3, 3), messages(11, 20), {"response:after"}}));
  // Only the chunk is counted as taken from the channel: 15 and 16 are dropped as repeats, and 3
  // is placed as history.
  EXPECT_EQ(core.channelTaken, 1);
}

TEST(ChatMerge, WithoutAMeetingPointHeldEventsSplitByAge) {
  Core core(true, start);
  core.takePage(page(11, 20));
  core.hear(event(chunk("ta", 0, "a")), start);
  core.hear(event(said(5)), start);
  // No held number is in the page, so chunks are placed by their neighbours. This one follows 5,
  // which is older than the page, and goes in front of the page with it, although 25 comes next.
  core.hear(event(chunk("tb", 0, "b")), start);
  core.hear(event(said(25)), start) /* past the page: settles at once */;
  EXPECT_FALSE(core.racing);
  EXPECT_EQ(items(core), joined({{"response:ta"}, messages(5, 5), {"response:tb"}, messages(11, 20), messages(25, 25)}));

  Core newer(true, start);
  newer.takePage(page(11, 20));
  newer.hear(event(chunk("ta", 0, "a")), start);
  newer.hear(event(said(30)), start);
  EXPECT_EQ(items(newer), joined({messages(11, 20), {"response:ta"}, messages(30, 30)}))
      << "text before a held event newer than the page goes with the newer part";
}

TEST(ChatMerge, EndDropsHeldEventsAndPagesAfterIt) {
  Core core(true, start);
  core.takePage(page(11, 20));
  core.hear(event(said(15)), start);
  // Returns true only for the call that really ends the chat. 15 was still held then and is thrown
  // away, not merged.
  EXPECT_TRUE(core.end());
  EXPECT_FALSE(core.end());
  EXPECT_TRUE(core.held.empty());
  EXPECT_EQ(items(core), messages(11, 20));
  // From here on pages and events must change nothing, no further query is offered, and tick()
  // reports done so that a running timer stops.
  auto version = core.version;
  EXPECT_FALSE(core.takePage(page(1, 3)));
  EXPECT_FALSE(core.hear(event(said(30)), start).tell);
  EXPECT_EQ(core.version, version);
  EXPECT_EQ(core.nextQuery(10, std::nullopt), std::nullopt);
  EXPECT_TRUE(core.tick(start + 5s).done);
}

TEST(ChatMerge, PagesAndQueries) {
  Core core(true, start);
  EXPECT_EQ(core.nextQuery(std::nullopt, std::nullopt), (TDChat::PartsQuery{std::nullopt, std::nullopt, 300, std::nullopt}));
  // The first argument falls back to 300 when unset, but not when the second one is given: then
  // only that value is filled in.
  EXPECT_EQ(core.nextQuery(std::nullopt, 4), (TDChat::PartsQuery{std::nullopt, std::nullopt, std::nullopt, 4}));
  // A page whose parts all fail still moves the cursor and counts as a change.
  TDChat::PartsPage broken{{envelope({{"type", "text"}}), JSONValue::number(3)}, "next", std::nullopt};
  core.telling = false;
  EXPECT_TRUE(core.takePage(broken));
  EXPECT_EQ(core.version, 1);
  EXPECT_EQ(core.olderCursor, "next");
  EXPECT_FALSE(core.olderDone);
  EXPECT_FALSE(core.racing) << "nothing with a seq was taken";
  // Gives the core a live number that a query could start from, so the next check shows that the
  // cursor takes precedence over it.
  core.hear(event(said(40)), start);
  EXPECT_EQ(core.nextQuery(50, std::nullopt), (TDChat::PartsQuery{std::nullopt, "next", 50, std::nullopt}))
      << "with a cursor, no before";
  TDChat::PartsPage empty{{}, "", std::nullopt};
  core.takePage(empty);
  EXPECT_FALSE(core.olderDone) << "an empty cursor is a cursor";
  // Only a missing cursor ends the history; after that there is nothing left to ask for, and
  // nextQuery gives no query.
  core.takePage(TDChat::PartsPage{{}, std::nullopt, std::nullopt});
  EXPECT_TRUE(core.olderDone);
  EXPECT_EQ(core.nextQuery(std::nullopt, std::nullopt), std::nullopt);
}

// The same events, some delivered live (and some of those twice) and the older ones read back in
// pages at random moments, end as folding them all live in order.
TEST(ChatMerge, LiveAndPagedDeliveryConverge) {
  // The seed is fixed and the standard defines this generator's output, so a failing round can be
  // repeated exactly. The lambda below uses a plain remainder because the results of the standard
  // distributions differ between libraries.
  std::mt19937 random(105);
  // Gives 0 to n - 1, so n must be above zero.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 80; ++round) {
    std::vector<nlohmann::json> events;
    int count = 10 + pick(30);
    for (int seq = 1; seq <= count; ++seq) {
      // With only three responses, and few call and voice ids, many events update the same item,
      // which is where a wrong merge order changes the result.
      std::string response = "r" + std::to_string(pick(3));
      switch (pick(5)) {
        case 0: events.push_back(said(seq)); break;
        case 1:
          events.push_back({{"type", "tool"}, {"id", seq}, {"data", {{"call_id", "c" + std::to_string(pick(6))}, {"response_id", response},
                                                                     {"status", pick(2) ? "running" : "completed"}}}});
          break;
        case 2:
          events.push_back({{"type", "turn"}, {"id", seq}, {"data", {{"response_id", response}, {"status", pick(2) ? "running" : "completed"}}}});
          break;
        case 3:
          events.push_back({{"type", "goal"}, {"id", seq},
                            {"data", {{"goal_id", "g"}, {"kind", pick(3) ? "status_changed" : "set"}, {"to", "s" + std::to_string(seq)},
                                      {"goal", {{"objective", "o"}}}}}});
          break;
        default:
          events.push_back({{"type", "voice"}, {"id", seq}, {"data", {{"voice_id", pick(2) ? "A" : "B"}, {"status", pick(2) ? "started" : "closed"}}}});
      }
    }
    // The reference: every event heard live, once and in order.
    Core all(false, start);
    for (const auto& json : events) all.hear(event(json), start);

    // Events up to `split` come back in pages, newest page first; the rest arrive live.
    int split = pick(count + 1);
    std::vector<TDChat::PartsPage> pages;
    // Cuts from the newest end. With split 10 and a first size of 4, the page holds indexes 6 to
    // 9, which are numbers 7 to 10, and its cursor is "at6". The page that reaches index 0 gets no
    // cursor, which ends the history.
    for (int end = split; end > 0;) {
      int size = 1 + pick(6);
      int begin = std::max(0, end - size);
      TDChat::PartsPage made;
      for (int index = begin; index < end; ++index) made.parts.push_back(envelope(events[static_cast<std::size_t>(index)]));
      made.nextCursor = begin > 0 ? std::optional<std::string>("at" + std::to_string(begin)) : std::nullopt;
      pages.push_back(std::move(made));
      end = begin;
    }
    Core mixed(false, start);
    std::size_t nextPage = 0;
    // Goes one step past the last event so that pages can also arrive after all live events; the
    // break then stops before the index is used.
    for (std::size_t index = static_cast<std::size_t>(split); index <= events.size(); ++index) {
      while (nextPage < pages.size() && pick(3) == 0) mixed.takePage(pages[nextPage++]);
      if (index == events.size()) break;
      mixed.hear(event(events[index]), start);
      // Delivers about a quarter of the live events twice. Each event here has a number, so the
      // repeat must be absorbed.
      if (pick(4) == 0) mixed.hear(event(events[index]), start);
    }
    while (nextPage < pages.size()) mixed.takePage(pages[nextPage++]);
    // By now the remaining pages have been taken as well, so both cores have seen the same events
    // and must agree, first in the summary and then in the whole state.
    EXPECT_EQ(ChatTesting::summary(mixed.state("u1")), ChatTesting::summary(all.state("u1"))) << "round " << round;
    EXPECT_EQ(mixed.state("u1"), all.state("u1")) << "round " << round;
  }
}

}  // namespace
}  // namespace Tandro
