#include "Tandro/Chat/ChatLog.hpp"
#include "chat/ChatSummary.hpp"

#include <Tandry/Text/JSONValue.hpp>
#include <Tandry/Text/UTF8.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_set>

namespace Tandro {
namespace {

using ChatTesting::matches;
using ChatTesting::summary;
using Tandry::JSONValue;

// An event written in a fixture as [type, data] or [type, data, id].
ChatEvent fixtureEvent(const nlohmann::json& row) {
  nlohmann::json envelope{{"type", row[0]}, {"data", row[1]}};
  if (row.size() > 2) envelope["id"] = row[2];
  auto value = JSONValue::from(envelope);
  EXPECT_TRUE(value.has_value());
  auto event = ChatEvent::decode(*value);
  EXPECT_TRUE(event.has_value()) << envelope.dump();
  return event.value_or(ChatEvent{ChatEvent::Reset{}});
}

// Live folding as the chat does it: each event takes the next position.
void live(ChatLog& log, const ChatEvent& event) {
  log.at = log.next;
  log.next += 1;
  log.apply(event);
}

std::optional<std::string> meOf(const nlohmann::json& test) {
  if (test.contains("me")) return test["me"].get<std::string>();
  return std::nullopt;
}

TEST(ChatLog, FixtureStreamsGiveTheirLogAndState) {
  for (const auto& test : ChatTesting::fixture("log.json")) {
    SCOPED_TRACE(test["name"].get<std::string>());
    ChatLog log;
    for (const auto& row : test["events"]) live(log, fixtureEvent(row));
    std::string where;
    if (test.contains("log")) {
      auto actual = summary(log);
      EXPECT_TRUE(matches(test["log"], actual, where)) << "at " << where << "\n" << actual.dump(1);
    }
    where.clear();
    if (test.contains("state")) {
      auto actual = summary(log.state(meOf(test)));
      EXPECT_TRUE(matches(test["state"], actual, where)) << "at " << where << "\n" << actual.dump(1);
    }
  }
}

TEST(ChatLog, OlderPagesFoldBeneathWhatIsHeld) {
  for (const auto& test : ChatTesting::fixture("older.json")) {
    SCOPED_TRACE(test["name"].get<std::string>());
    ChatLog log;
    for (const auto& step : test["steps"]) {
      if (step.contains("live"))
        for (const auto& row : step["live"]) live(log, fixtureEvent(row));
      if (step.contains("page")) {
        std::vector<ChatEvent> page;
        for (const auto& row : step["page"]) page.push_back(fixtureEvent(row));
        log.takeOlder(page);
      }
    }
    std::string where;
    if (test.contains("log")) {
      auto actual = summary(log);
      EXPECT_TRUE(matches(test["log"], actual, where)) << "at " << where << "\n" << actual.dump(1);
    }
    where.clear();
    if (test.contains("state")) {
      auto actual = summary(log.state(meOf(test)));
      EXPECT_TRUE(matches(test["state"], actual, where)) << "at " << where << "\n" << actual.dump(1);
    }
    if (test.contains("told"))
      for (const auto& [key, count] : test["told"].items()) {
        std::string stored = key;
        std::replace(stored.begin(), stored.end(), ':', '\0');
        EXPECT_EQ(log.told[stored].size(), count.get<std::size_t>()) << key;
      }
  }
}

TEST(ChatLog, AnEmptyPageLeavesTheLogAsItWas) {
  ChatLog log;
  live(log, fixtureEvent(nlohmann::json::parse(R"(["message", {"client_id": "c", "author": "u1", "text": "hi"}, 1])")));
  live(log, fixtureEvent(nlohmann::json::parse(R"(["text", {"response_id": "r", "offset": 0, "text": "answer"}])")));
  auto before = summary(log);
  auto state = log.state("u1");
  log.takeOlder({});
  EXPECT_EQ(summary(log), before);
  EXPECT_EQ(log.state("u1"), state);
}

TEST(ChatLog, ThinkingAtTheEndOfTheLargestOffsetSaturates) {
  ChatLog log;
  live(log, ChatEvent{ChatEvent::TextChunk{"r", std::numeric_limits<std::int64_t>::max() - 2, "abcdef"}});
  live(log, ChatEvent{ChatEvent::Thought{0, "r", "", "s", "hm", false, std::nullopt, std::nullopt}});
  const auto& mark = log.answers.find("r")->marks.find("thinking:s")->payload;
  EXPECT_EQ(std::get<ChatLog::ThinkingMark>(mark).textOffset, std::numeric_limits<std::int64_t>::max());
  // Saturated, the mark falls two bytes into the window rather than after it.
  auto state = log.state(std::nullopt);
  ASSERT_EQ(state.responses[0]->parts.size(), 3u);
  EXPECT_EQ(*state.responses[0]->parts[0].text(), "ab");
  EXPECT_EQ(state.responses[0]->parts[1].thinking()->text, "hm");
}

// Item identities, written out as the timeline shows them.
TEST(ChatState, ItemIdentities) {
  auto message = [](std::optional<std::string> author, std::string clientId, std::optional<std::string> id, bool history,
                    TDChat::MessageKind kind) {
    TDChat::Message made;
    made.author = std::move(author);
    made.clientId = std::move(clientId);
    made.id = std::move(id);
    made.history = history;
    made.kind = kind;
    return TDChat::Item{Shared<TDChat::Message>(std::move(made))};
  };
  auto response = [](std::string id, bool history) {
    TDChat::Response made;
    made.id = std::move(id);
    made.history = history;
    return TDChat::Item{Shared<TDChat::Response>(std::move(made))};
  };
  auto goal = [](std::int64_t seq) {
    TDChat::GoalEvent made;
    made.seq = seq;
    made.goalId = "g1";
    made.kind = TDChat::GoalKind::judged;
    return TDChat::Item{Shared<TDChat::GoalEvent>(std::move(made))};
  };
  auto voice = [](std::int64_t seq) {
    TDChat::VoiceEvent made;
    made.seq = seq;
    made.voiceId = "s1";
    made.status = TDChat::VoiceStatus::closed;
    return TDChat::Item{Shared<TDChat::VoiceEvent>(std::move(made))};
  };
  using K = TDChat::MessageKind;
  const std::vector<std::pair<TDChat::Item, std::string>> cases{
      {message("u1", "c9", std::nullopt, false, K::text), "message:u1:c9"},
      {message("u1", "c9", "m7", false, K::text), "message:u1:c9"},
      {message("u1", "c9", "m5", true, K::text), "history:message:m5"},
      {message(std::nullopt, "c2", std::nullopt, true, K::text), "history:message::c2"},
      {message("u1", "", "t3", false, K::voice), "transcript:t3"},
      {message("u1", "", std::nullopt, false, K::voice), "transcript:"},
      {message("u1", "c4", "t4", false, K::voice), "message:u1:c4"},
      {response("r1", true), "history:response:r1"},
      {response("r1", false), "response:r1"},
      {goal(12), "goal:12"},
      {goal(0), "goal:g1:judged"},
      {voice(0), "voice:s1:closed"},
      {voice(3), "voice:3"},
  };
  for (const auto& [item, id] : cases) EXPECT_EQ(item.id(), id);
}

TEST(ChatState, VocabulariesKeepTheirWords) {
  TDChat::ToolStatus later{"paused_for_lunch"};
  for (const auto& named : {TDChat::ToolStatus::running, TDChat::ToolStatus::awaitingOutput, TDChat::ToolStatus::awaitingApproval,
                            TDChat::ToolStatus::approved, TDChat::ToolStatus::denied, TDChat::ToolStatus::expired,
                            TDChat::ToolStatus::completed, TDChat::ToolStatus::failed, TDChat::ToolStatus::canceled})
    EXPECT_NE(later, named);
  EXPECT_EQ(later, TDChat::ToolStatus{"paused_for_lunch"});
  EXPECT_EQ(later.rawValue, "paused_for_lunch");
  EXPECT_EQ(TDChat::TurnStatus::completed.rawValue, TDChat::TurnEnd::completed.rawValue);
  static_assert(!std::is_same_v<TDChat::TurnStatus, TDChat::TurnEnd>);
  EXPECT_EQ(TDChat::TurnStatus::timedOut.rawValue, "timed_out");
  EXPECT_EQ(TDChat::GoalKind::statusChanged.rawValue, "status_changed");

  EXPECT_EQ(messageStatus("pending"), TDChat::MessageStatus::pending);
  EXPECT_EQ(messageStatus("delivered"), TDChat::MessageStatus::delivered);
  EXPECT_EQ(messageStatus("failed"), TDChat::MessageStatus::failed);
  EXPECT_EQ(messageStatus("Delivered"), std::nullopt);
  EXPECT_EQ(messageStatus(""), std::nullopt);
  EXPECT_EQ(rawValue(TDChat::MessageStatus::failed), "failed");
}

TEST(ChatState, EqualityAndHashingTakeEveryField) {
  TDChat::Tool a;
  a.callId = "c";
  a.fields.emplace("x", JSONValue::number(1));
  a.fields.emplace("y", JSONValue::string("two"));
  TDChat::Tool b;
  b.callId = "c";
  b.fields.emplace("y", JSONValue::string("two"));
  b.fields.emplace("x", JSONValue::number(1));
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<TDChat::Tool>{}(a), std::hash<TDChat::Tool>{}(b));

  // Two states that differ only in one call's outputTruncated flag.
  auto stateWith = [](bool truncated) {
    ChatLog log;
    TDChat::Tool tool;
    tool.callId = "c";
    tool.responseId = "r";
    tool.outputTruncated = truncated;
    live(log, ChatEvent{tool});
    return log.state(std::nullopt);
  };
  EXPECT_NE(stateWith(false), stateWith(true));
  EXPECT_EQ(stateWith(true), stateWith(true));
  EXPECT_EQ(std::hash<TDChat::State>{}(stateWith(true)), std::hash<TDChat::State>{}(stateWith(true)));

  TDChat::Voice plus;
  plus.seconds = 0.0;
  TDChat::Voice minus;
  minus.seconds = -0.0;
  EXPECT_EQ(plus, minus);
  EXPECT_EQ(std::hash<TDChat::Voice>{}(plus), std::hash<TDChat::Voice>{}(minus));
}

// A chat of many items, as a long conversation's state.
ChatLog longChat(int messages) {
  ChatLog log;
  for (int index = 0; index < messages; ++index) {
    ChatEvent::Said said;
    said.seq = index + 1;
    said.clientId = "c" + std::to_string(index);
    said.author = index % 2 ? "u1" : "u2";
    said.text = "message number " + std::to_string(index);
    said.responseId = "r" + std::to_string(index);
    live(log, ChatEvent{said});
    live(log, ChatEvent{ChatEvent::TextChunk{"r" + std::to_string(index), 0, "an answer of some length " + std::to_string(index)}});
  }
  return log;
}

TEST(ChatState, CopiesShareStorageAndCompareWithoutVisitingItems) {
  ChatLog log = longChat(2500);
  auto state = log.state("u1");
  ASSERT_EQ(state.items.size(), 5000u);

  auto before = ChatStorage::deepComparisons();
  auto copy = state;
  EXPECT_TRUE(copy == state);
  EXPECT_EQ(ChatStorage::deepComparisons(), before) << "an unchanged copy is equal without a look inside";

  // Projected again without a change, the state shares what it holds with the one before.
  auto again = log.state("u1");
  before = ChatStorage::deepComparisons();
  EXPECT_TRUE(again == state);
  EXPECT_LE(ChatStorage::deepComparisons() - before, 3u) << "only the rebuilt arrays are looked into, not their items";

  // One more chunk: the states differ, and only the changed response is looked into.
  live(log, ChatEvent{ChatEvent::TextChunk{"r7", 30, " and more"}});
  auto changed = log.state("u1");
  before = ChatStorage::deepComparisons();
  EXPECT_FALSE(changed == state);
  EXPECT_LE(ChatStorage::deepComparisons() - before, 4u);
}

// Random streams of events that carry sequence numbers, with text chunks between them.
std::vector<ChatEvent> randomStream(std::mt19937& random, int count) {
  std::vector<ChatEvent> events;
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::int64_t seq = 1;
  for (int index = 0; index < count; ++index) {
    std::string response = "r" + std::to_string(pick(3));
    switch (pick(9)) {
      case 0: {
        ChatEvent::Said said;
        said.seq = seq++;
        said.clientId = "c" + std::to_string(pick(4));
        said.author = pick(2) ? "u1" : "u2";
        said.text = "t" + std::to_string(index);
        if (pick(2)) said.responseId = response;
        if (pick(2)) said.status = pick(2) ? "delivered" : "failed";
        events.push_back(ChatEvent{said});
        break;
      }
      case 1: {
        ChatEvent::TurnEvent turn;
        turn.turn.seq = seq++;
        turn.turn.responseId = response;
        turn.turn.status = pick(2) ? TDChat::TurnStatus::running : TDChat::TurnStatus::waiting;
        turn.startedBy = {true, pick(2) ? std::optional<std::string>("u1") : std::nullopt};
        events.push_back(ChatEvent{turn});
        break;
      }
      case 2:
        events.push_back(ChatEvent{ChatEvent::Thought{seq++, response, "", "s" + std::to_string(pick(3)), "think", false, std::nullopt, std::nullopt}});
        break;
      case 3: {
        TDChat::Tool tool;
        tool.seq = seq++;
        tool.callId = "call" + std::to_string(pick(4));
        tool.responseId = response;
        tool.status = pick(2) ? TDChat::ToolStatus::awaitingApproval : TDChat::ToolStatus::completed;
        tool.textOffset = pick(40);
        events.push_back(ChatEvent{tool});
        break;
      }
      case 4: {
        TDChat::GoalEvent goal;
        goal.seq = seq++;
        goal.goalId = "g";
        goal.kind = pick(3) == 0 ? TDChat::GoalKind::set : TDChat::GoalKind::statusChanged;
        goal.goal = TDChat::GoalEvent::Goal{"o", "", "active", "", "", "", std::nullopt, std::nullopt};
        goal.to = "s" + std::to_string(index);
        events.push_back(ChatEvent{goal});
        break;
      }
      case 5: {
        TDChat::VoiceEvent voice;
        voice.seq = seq++;
        voice.voiceId = pick(2) ? "A" : "B";
        voice.status = pick(2) ? TDChat::VoiceStatus::started : TDChat::VoiceStatus::closed;
        events.push_back(ChatEvent{voice});
        break;
      }
      case 6:
        events.push_back(ChatEvent{ChatEvent::Line{seq++, "line" + std::to_string(pick(3)), "A", TDChat::VoiceRole::user, "u1", "",
                                                   "said " + std::to_string(index), true, ""}});
        break;
      case 7: {
        TDChat::Agent agent;
        agent.seq = seq++;
        agent.parentResponseId = response;
        agent.runId = "run" + std::to_string(pick(2));
        agent.responseId = "sub" + std::to_string(pick(2));
        events.push_back(ChatEvent{agent});
        break;
      }
      default:
        events.push_back(ChatEvent{ChatEvent::TextChunk{response, pick(30), "chunk" + std::to_string(index)}});
    }
  }
  return events;
}

TEST(ChatLog, EventsWithSequenceNumbersDeliveredTwiceFoldAsOnce) {
  std::mt19937 random(127);
  for (int round = 0; round < 60; ++round) {
    auto events = randomStream(random, 80);
    ChatLog once;
    ChatLog twice;
    for (const auto& event : events) {
      live(once, event);
      live(twice, event);
      if (event.seq() > 0) live(twice, event);
    }
    EXPECT_EQ(once.state("u1"), twice.state("u1")) << "round " << round;
    EXPECT_EQ(summary(once.state("u1")), summary(twice.state("u1"))) << "round " << round;
  }
}

// A text with characters of one to four bytes.
std::string mixedText(std::mt19937& random, int characters) {
  static const std::vector<std::string> alphabet{"a", "b", " ", "é", "ß", "€", "中", "😀", "\n"};
  std::string text;
  for (int index = 0; index < characters; ++index) text += alphabet[random() % alphabet.size()];
  return text;
}

// Byte offsets where a scalar starts (and the end).
std::vector<std::size_t> boundaries(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t index = 0; index <= text.size(); ++index)
    if (index == text.size() || (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80) starts.push_back(index);
  return starts;
}

TEST(ChatLog, TextStreamedInOverlappingChunksEndsWhole) {
  std::mt19937 random(128);
  for (int round = 0; round < 200; ++round) {
    std::string whole = mixedText(random, 1 + static_cast<int>(random() % 60));
    auto starts = boundaries(whole);
    // Cut points rise; each chunk reaches back over some of the one before.
    std::vector<std::size_t> cuts{0};
    for (std::size_t index = 1; index + 1 < starts.size(); ++index)
      if (random() % 3 == 0) cuts.push_back(starts[index]);
    cuts.push_back(whole.size());
    ChatLog log;
    for (std::size_t index = 0; index + 1 < cuts.size(); ++index) {
      std::size_t begin = cuts[index];
      if (index > 0 && random() % 2) begin = cuts[index - 1] + (cuts[index] - cuts[index - 1]) / 2;
      while ((static_cast<unsigned char>(whole[begin]) & 0xC0) == 0x80) ++begin;
      ChatEvent chunk{ChatEvent::TextChunk{"r", static_cast<std::int64_t>(begin), whole.substr(begin, cuts[index + 1] - begin)}};
      int times = 1 + static_cast<int>(random() % 3);
      for (int time = 0; time < times; ++time) live(log, chunk);
    }
    auto state = log.state(std::nullopt);
    ASSERT_EQ(state.responses.size(), 1u);
    EXPECT_EQ(state.responses[0]->text, whole) << "round " << round;
  }
}

bool wellFormed(std::string_view bytes) { return Tandry::decodedUTF8(bytes) == bytes; }

TEST(ChatLog, NoProjectedTextBreaksACharacter) {
  std::mt19937 random(129);
  for (int round = 0; round < 150; ++round) {
    ChatLog log;
    for (int step = 0; step < 30; ++step) {
      auto offset = static_cast<std::int64_t>(random() % 80);
      switch (random() % 4) {
        case 0: live(log, ChatEvent{ChatEvent::Reset{"r", offset}}); break;
        case 1: {
          TDChat::Tool tool;
          tool.callId = "c" + std::to_string(random() % 5);
          tool.responseId = "r";
          tool.textOffset = offset;
          live(log, ChatEvent{tool});
          break;
        }
        case 2:
          live(log, ChatEvent{ChatEvent::Thought{0, "r", "", "s" + std::to_string(random() % 3), mixedText(random, 3), false,
                                                 std::nullopt, std::nullopt}});
          break;
        default: live(log, ChatEvent{ChatEvent::TextChunk{"r", offset, mixedText(random, 1 + static_cast<int>(random() % 8))}});
      }
      auto state = log.state(std::nullopt);
      for (const auto& response : state.responses) {
        ASSERT_TRUE(wellFormed(response->text.view())) << "round " << round;
        std::string joined;
        for (const auto& part : response->parts) {
          if (auto* text = part.text()) {
            ASSERT_TRUE(wellFormed(text->view())) << "round " << round;
            joined += text->view();
          }
          if (auto* thinking = part.thinking()) {
            ASSERT_TRUE(wellFormed(thinking->text.view()));
          }
        }
        EXPECT_EQ(joined, response->text.view()) << "the text parts are the whole text";
      }
    }
  }
}

TEST(ChatLog, PartsProjectedAfterEveryEventAreThoseOfAFreshProjection) {
  // Mostly text streamed on at its end, with marks at its end and inside it, now and then a reset
  // or a chunk written over: the parts kept from one projection to the next must be the parts a
  // log folded from the same events and projected once makes.
  std::mt19937 random(130);
  for (int round = 0; round < 100; ++round) {
    std::vector<ChatEvent> events;
    std::int64_t end = 0;
    for (int step = 0; step < 40; ++step) {
      auto inside = end > 0 ? static_cast<std::int64_t>(random() % static_cast<unsigned>(end + 1)) : 0;
      switch (random() % 8) {
        case 0: events.push_back(ChatEvent{ChatEvent::Reset{"r", inside}}); end = inside; break;
        case 1:
        case 2: {
          TDChat::Tool tool;
          tool.callId = "c" + std::to_string(random() % 6);
          tool.responseId = "r";
          tool.textOffset = random() % 2 ? end : inside;
          events.push_back(ChatEvent{tool});
          break;
        }
        case 3:
          events.push_back(ChatEvent{ChatEvent::Thought{0, "r", "", "s" + std::to_string(random() % 3), "hm", false,
                                                        std::nullopt, std::nullopt}});
          break;
        case 4: {
          std::string text = mixedText(random, 1 + static_cast<int>(random() % 4));
          events.push_back(ChatEvent{ChatEvent::TextChunk{"r", inside, text}});
          end = std::max<std::int64_t>(end, inside + static_cast<std::int64_t>(text.size()));
          break;
        }
        default: {
          std::string text = mixedText(random, 1 + static_cast<int>(random() % 6));
          events.push_back(ChatEvent{ChatEvent::TextChunk{"r", end, text}});
          end += static_cast<std::int64_t>(text.size());
        }
      }
    }
    ChatLog log;
    for (std::size_t count = 1; count <= events.size(); ++count) {
      live(log, events[count - 1]);
      auto state = log.state(std::nullopt);
      ChatLog fresh;
      for (std::size_t index = 0; index < count; ++index) live(fresh, events[index]);
      auto made = fresh.state(std::nullopt);
      ASSERT_EQ(state.responses.size(), made.responses.size());
      for (std::size_t index = 0; index < made.responses.size(); ++index) {
        ASSERT_EQ(state.responses[index]->parts, made.responses[index]->parts) << "round " << round << ", event " << count;
        ASSERT_EQ(state.responses[index]->thinking, made.responses[index]->thinking) << "round " << round;
      }
    }
  }
}

TEST(ChatStorage, ArraysGrowInPlaceWithoutChangingWhatOthersShow) {
  using Numbers = ChatStorage::List<int>;
  auto listed = [](const Numbers& list) { return std::vector<int>(list.begin(), list.end()); };
  Numbers first(std::vector{1, 2});
  Numbers grown = first.plus({3, 4});
  Numbers branch = first.plus({9});  // the buffer past 1, 2 is taken: this one copies
  EXPECT_EQ(listed(first), (std::vector{1, 2}));
  EXPECT_EQ(listed(grown), (std::vector{1, 2, 3, 4}));
  EXPECT_EQ(listed(branch), (std::vector{1, 2, 9}));
  // New last elements after the buffer's, then the array grown on from there.
  Numbers ending = grown.followedBy({7, 8});
  EXPECT_EQ(listed(ending), (std::vector{1, 2, 3, 4, 7, 8}));
  EXPECT_EQ(ending.back(), 8);
  EXPECT_EQ(listed(ending.plus({5})), (std::vector{1, 2, 3, 4, 7, 8, 5}));
  EXPECT_EQ(listed(grown.plus({5})), (std::vector{1, 2, 3, 4, 5}));
  EXPECT_EQ(listed(ending), (std::vector{1, 2, 3, 4, 7, 8}));
  EXPECT_EQ(ending, Numbers(std::vector{1, 2, 3, 4, 7, 8}));
  EXPECT_NE(ending, grown.followedBy({7, 9}));
  auto before = ChatStorage::deepComparisons();
  Numbers copy = ending;
  EXPECT_EQ(copy, ending);
  EXPECT_EQ(ChatStorage::deepComparisons(), before) << "a copy shares its storage";
  EXPECT_TRUE(Numbers().empty());
  EXPECT_EQ(Numbers(), Numbers(std::vector<int>{}));
  // Elements that own memory are made once and freed once (run under AddressSanitizer).
  ChatStorage::List<std::string> words(std::vector<std::string>{"a long word that is not kept inline", "b"});
  auto more = words.plus({"c"}).followedBy({"d"});
  EXPECT_EQ(more[0], "a long word that is not kept inline");
  EXPECT_EQ(more[3], "d");
}

TEST(ChatStorage, TextsGrowInPlaceWithoutChangingWhatOthersShow) {
  Text first("abc");
  Text grown = first.plus("def");
  Text branch = first.plus("XYZ");  // the buffer past "abc" is taken: this one copies
  EXPECT_EQ(first, "abc");
  EXPECT_EQ(grown, "abcdef");
  EXPECT_EQ(branch, "abcXYZ");
  Text again = first.plus("def");  // the same bytes again share them
  EXPECT_EQ(again, "abcdef");
  auto before = ChatStorage::deepComparisons();
  EXPECT_EQ(again, grown);
  EXPECT_EQ(ChatStorage::deepComparisons(), before) << "the same bytes of the same buffer";
  EXPECT_EQ(grown.slice(2, 3), "cde");
  EXPECT_EQ(grown.slice(4, 99), "ef");
  EXPECT_EQ(grown.slice(9, 1), "");
  EXPECT_EQ(Text().plus("x"), "x");
}

}  // namespace
}  // namespace Tandro
