#include "Tandro/Chat/ChatEvent.hpp"

#include <Tandry/Text/JSONValue.hpp>
#include <Tandry/Text/TandryJSON.hpp>
#include <Tandry/Text/JSONValueText.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace Tandro {
namespace {

using Tandry::JSONValue;

JSONValue parsed(std::string_view text) {
  auto json = Tandry::TandryJSON::parse(text);
  EXPECT_TRUE(json.has_value()) << text;
  auto value = JSONValue::from(*json);
  EXPECT_TRUE(value.has_value()) << text;
  return *value;
}

std::optional<ChatEvent> decoded(std::string_view text) { return ChatEvent::decode(parsed(text)); }

// Every event type with its required keys present, one missing and one of the wrong kind; the
// envelope's own rules first.
TEST(ChatEvents, WhatDecodesAndWhatDoesNot) {
  struct Case {
    const char* envelope;
    std::optional<ChatEvent::Kind> kind;  // none: nothing decodes
  };
  using K = ChatEvent::Kind;
  const std::vector<Case> cases{
      {R"([{"type":"text","data":{"response_id":"r","offset":0}}])", std::nullopt},
      {R"("text")", std::nullopt},
      {R"({"data":{"response_id":"r","offset":0}})", std::nullopt},
      {R"({"type":7,"data":{"response_id":"r","offset":0}})", std::nullopt},
      {R"({"type":"text","data":[]})", std::nullopt},
      {R"({"type":"text"})", std::nullopt},
      {R"({"type":"Text","data":{"response_id":"r","offset":0}})", std::nullopt},
      {R"({"type":"texts","data":{"response_id":"r","offset":0}})", std::nullopt},
      {R"({"type":"message","data":{}})", std::nullopt},
      {R"({"type":"message","data":{"client_id":""}})", K::message},
      {R"({"type":"message","data":{"text":"hi"}})", std::nullopt},
      {R"({"type":"message","data":{"client_id":5}})", std::nullopt},
      {R"({"type":"turn","data":{"response_id":"r","status":"running"}})", K::turn},
      {R"({"type":"turn","data":{"status":"running"}})", std::nullopt},
      {R"({"type":"turn","data":{"response_id":"r"}})", std::nullopt},
      {R"({"type":"turn","data":{"response_id":"r","status":1}})", std::nullopt},
      {R"({"type":"text","data":{"response_id":"r","offset":3}})", K::text},
      {R"({"type":"text","data":{"response_id":"r","offset":2.5}})", std::nullopt},
      {R"({"type":"text","data":{"response_id":"r","offset":-1}})", std::nullopt},
      {R"({"type":"text","data":{"response_id":"r","offset":"3"}})", std::nullopt},
      {R"({"type":"text","data":{"response_id":"r"}})", std::nullopt},
      {R"({"type":"text","data":{"offset":3}})", std::nullopt},
      {R"({"type":"reset","data":{"response_id":"r","offset":3,"text":"ignored"}})", K::reset},
      {R"({"type":"reset","data":{"response_id":"r","offset":true}})", std::nullopt},
      {R"({"type":"thinking","data":{"response_id":"r","text":""}})", K::thinking},
      {R"({"type":"thinking","data":{"response_id":"r"}})", std::nullopt},
      {R"({"type":"thinking","data":{"text":"t"}})", std::nullopt},
      {R"({"type":"tool","data":{"call_id":"c","response_id":"r"}})", K::tool},
      {R"({"type":"tool","data":{"call_id":"c"}})", std::nullopt},
      {R"({"type":"tool","data":{"response_id":"r","call_id":null}})", std::nullopt},
      {R"({"type":"agent","data":{"parent_response_id":"p"}})", K::agent},
      {R"({"type":"agent","data":{"response_id":"r"}})", std::nullopt},
      {R"({"type":"goal","data":{"goal_id":"g","kind":"set"}})", K::goal},
      {R"({"type":"goal","data":{"goal_id":"g"}})", std::nullopt},
      {R"({"type":"goal","data":{"kind":"set","goal_id":false}})", std::nullopt},
      {R"({"type":"history","data":{"items":[],"part":0}})", K::history},
      {R"({"type":"history","data":{"part":0}})", std::nullopt},
      {R"({"type":"history","data":{"items":[],"part":-1}})", std::nullopt},
      {R"({"type":"history","data":{"items":{},"part":0}})", std::nullopt},
      {R"({"type":"history","data":{"items":[],"part":1.5}})", std::nullopt},
      {R"({"type":"voice","data":{"voice_id":"v","status":"started"}})", K::voice},
      {R"({"type":"voice","data":{"voice_id":"","status":"started"}})", std::nullopt},
      {R"({"type":"voice","data":{"voice_id":"v"}})", std::nullopt},
      {R"({"type":"transcript","data":{"id":"t","text":""}})", K::transcript},
      {R"({"type":"transcript","data":{"id":"","text":"x"}})", std::nullopt},
      {R"({"type":"transcript","data":{"id":"t"}})", std::nullopt},
      {R"({"type":"text","data":{"response_id":"r","offset":1},"extra":{"x":1},"id":"7"})", K::text},
  };
  for (const auto& test : cases) {
    auto event = decoded(test.envelope);
    ASSERT_EQ(event.has_value(), test.kind.has_value()) << test.envelope;
    if (event) {
      EXPECT_EQ(event->kind(), *test.kind) << test.envelope;
    }
  }
}

TEST(ChatEvents, HeardBytesReadAsTheParsedDocument) {
  // What the chat hears is read straight into a value: the same value the parsed document gives,
  // numbers kept exact by the same rules, a repeated key's last value kept; what is no JSON value
  // is refused.
  for (const char* text :
       {R"({"type":"text","id":7,"data":{"response_id":"r","offset":20,"text":"h\u00e9 \ud83c\uddeb"}})",
        R"([0, -1, 1.0, -2.0, 1e2, -0.0, 0.5, 18446744073709551615, -9223372036854775808, 1.5e-3])",
        R"({"a":1,"a":{"b":[true,false,null,"x"]},"c":[]})", R"("alone")", R"(12)", R"(  {}  )"}) {
    auto read = Tandry::parseJSONValue(text);
    auto parsed = Tandry::TandryJSON::parse(text);
    ASSERT_TRUE(read.has_value()) << text;
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(*read, *JSONValue::from(*parsed)) << text;
  }
  std::string deep(Tandry::TandryJSON::maxDepth + 1, '[');
  deep += std::string(Tandry::TandryJSON::maxDepth + 1, ']');
  for (std::string text : {std::string("{"), std::string(R"({"a":1} x)"), std::string("1e999"), std::string(""), deep})
    EXPECT_FALSE(Tandry::parseJSONValue(text).has_value()) << text;
}

TEST(ChatEvents, SequenceNumbersComeFromTheEnvelope) {
  struct Case {
    const char* id;
    std::int64_t seq;
  };
  const std::vector<Case> cases{{"7", 7},  {"7.0", 7}, {"-3", -3}, {"7.5", 0}, {"9007199254740991", 9007199254740991},
                                {"9007199254740992", 0}, {"\"7\"", 0}, {"null", 0}, {"true", 0}};
  for (const auto& test : cases) {
    auto event = decoded(std::string(R"({"type":"goal","data":{"goal_id":"g","kind":"judged","seq":4},"id":)") + test.id + "}");
    ASSERT_TRUE(event) << test.id;
    EXPECT_EQ(event->seq(), test.seq) << test.id;
    // The "seq" inside the data is the goal turn, a different number.
    EXPECT_EQ(std::get<TDChat::GoalEvent>(event->payload).turn, 4);
  }
  auto missing = decoded(R"({"type":"tool","data":{"call_id":"c","response_id":"r"}})");
  EXPECT_EQ(missing->seq(), 0);
  auto text = decoded(R"({"type":"text","data":{"response_id":"r","offset":0},"id":9})");
  EXPECT_EQ(text->seq(), 0) << "text chunks carry no sequence number";
}

TEST(ChatEvents, NumbersFollowTheirRules) {
  auto chunk = decoded(R"({"type":"text","data":{"response_id":"r","offset":1e19}})");
  ASSERT_TRUE(chunk);
  EXPECT_EQ(std::get<ChatEvent::TextChunk>(chunk->payload).offset, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(std::get<ChatEvent::TextChunk>(chunk->payload).text, "");

  struct Position {
    const char* value;
    std::int64_t offset;
  };
  const std::vector<Position> positions{{"2.2", 3}, {"-2.5", -2}, {"\"4\"", 0}, {"1e19", std::numeric_limits<std::int64_t>::max()},
                                        {"-1e19", std::numeric_limits<std::int64_t>::min()}, {"true", 0}};
  for (const auto& test : positions) {
    auto tool = decoded(std::string(R"({"type":"tool","data":{"call_id":"c","response_id":"r","text_offset":)") + test.value +
                        R"(,"image_count":2.5,"omitted_bytes":"9"}})");
    ASSERT_TRUE(tool) << test.value;
    const auto& made = std::get<TDChat::Tool>(tool->payload);
    EXPECT_EQ(made.textOffset, test.offset) << test.value;
    EXPECT_EQ(made.imageCount, std::nullopt);
    EXPECT_EQ(made.omittedBytes, 0);
  }
}

TEST(ChatEvents, MessagesReadTheirOptionalKeys) {
  auto event = decoded(R"({"type":"message","id":3,"data":{"client_id":"c1","id":"m1","text":"hi","author":"u1",
      "author_name":7,"status":"delivered","metadata":{"a":"b","n":1},"kind":"voice","voice":{"role":"user"},
      "attachments":[{"kind":"image","path":"p/a.png"},5,{"kind":"file"},{"kind":"file","path":"p/b","size":12,
      "workspace_path":"w/b"}]}})");
  ASSERT_TRUE(event);
  const auto& said = std::get<ChatEvent::Said>(event->payload);
  EXPECT_EQ(said.seq, 3);
  EXPECT_EQ(said.clientId, "c1");
  EXPECT_EQ(said.id, "m1");
  EXPECT_EQ(said.authorName, std::nullopt);
  EXPECT_EQ(said.metadata, (ChatTextMap{{"a", "b"}}));
  EXPECT_EQ(said.voice, std::nullopt) << "a voice without an id leaves only the voice out";
  ASSERT_TRUE(said.attachments);
  ASSERT_EQ(said.attachments->size(), 2u);
  EXPECT_EQ((*said.attachments)[0].position, 0);
  EXPECT_EQ((*said.attachments)[0].bucket, "");
  EXPECT_EQ((*said.attachments)[0].size, 0);
  EXPECT_EQ((*said.attachments)[1].position, 3);
  EXPECT_EQ((*said.attachments)[1].size, 12);
  EXPECT_EQ((*said.attachments)[1].workspacePath, "w/b");

  auto voiced = decoded(R"({"type":"message","data":{"client_id":"c","voice":{"id":"v1"}}})");
  const auto& line = std::get<ChatEvent::Said>(voiced->payload);
  ASSERT_TRUE(line.voice);
  EXPECT_EQ(line.voice->id, "v1");
  EXPECT_EQ(line.voice->role.rawValue, "");
  EXPECT_EQ(line.text, "");
}

TEST(ChatEvents, TurnsTellWhoStartedThemAndHowTheyFailed) {
  struct Case {
    const char* extra;
    bool told;
    std::optional<std::string> user;
    std::optional<TDChat::Failure> error;
  };
  const std::vector<Case> cases{
      {"", false, std::nullopt, std::nullopt},
      {R"(,"user_id":null,"error":null)", true, std::nullopt, std::nullopt},
      {R"(,"user_id":"u1","error":"boom")", true, "u1", TDChat::Failure{std::nullopt, "boom", std::nullopt}},
      {R"(,"user_id":4,"error":{})", true, std::nullopt, TDChat::Failure{}},
      {R"(,"error":{"code":"x","message":"m","retryable":true})", false, std::nullopt, TDChat::Failure{"x", "m", true}},
      {R"(,"error":12)", false, std::nullopt, std::nullopt},
  };
  for (const auto& test : cases) {
    auto event = decoded(std::string(R"({"type":"turn","data":{"response_id":"r","status":"sleeping")") + test.extra + "}}");
    ASSERT_TRUE(event) << test.extra;
    const auto& turn = std::get<ChatEvent::TurnEvent>(event->payload);
    EXPECT_EQ(turn.startedBy.told, test.told) << test.extra;
    EXPECT_EQ(turn.startedBy.user, test.user) << test.extra;
    EXPECT_EQ(turn.turn.userId, test.user) << test.extra;
    EXPECT_EQ(turn.turn.error, test.error) << test.extra;
    EXPECT_EQ(turn.turn.status.rawValue, "sleeping") << "unknown words are kept";
  }

  auto nested = decoded(R"({"type":"turn","data":{"response_id":"r","status":"waiting","end":"stopped","solo":"yes",
      "goal":{"role":"worker"},"waiting":{"reason":"approval","text_offset":4.1,"input":null,"publication":{"branch":"b"}},
      "custom":[1]}})");
  ASSERT_TRUE(nested);
  const auto& turn = std::get<ChatEvent::TurnEvent>(nested->payload).turn;
  EXPECT_EQ(turn.goal, std::nullopt) << "a goal without goal_id leaves only the goal out";
  EXPECT_EQ(turn.solo, std::nullopt);
  EXPECT_EQ(turn.end, TDChat::TurnEnd::stopped);
  ASSERT_TRUE(turn.waiting);
  EXPECT_EQ(turn.waiting->reason, TDChat::WaitingReason::approval);
  EXPECT_EQ(turn.waiting->textOffset, 5);
  EXPECT_EQ(turn.waiting->input, JSONValue::null());
  ASSERT_TRUE(turn.waiting->publication);
  EXPECT_EQ(turn.waiting->publication->branch, "b");
  EXPECT_EQ(turn.waiting->publication->commit, "");
  EXPECT_TRUE(turn.fields.contains("custom")) << "unnamed keys stay in fields";
  EXPECT_TRUE(turn.fields.contains("response_id"));
}

TEST(ChatEvents, ThinkingToolsAgentsAndGoals) {
  auto thinking = decoded(R"({"type":"thinking","id":2,"data":{"response_id":"r","text":"hm","step_id":""}})");
  const auto& thought = std::get<ChatEvent::Thought>(thinking->payload);
  EXPECT_EQ(thought.stepId, std::nullopt);
  EXPECT_EQ(thought.runId, "");
  EXPECT_FALSE(thought.unavailable);

  auto nullOutput = decoded(R"({"type":"tool","data":{"call_id":"c","response_id":"r","output":null,"publication":"x"}})");
  const auto& tool = std::get<TDChat::Tool>(nullOutput->payload);
  EXPECT_EQ(tool.output, JSONValue::null());
  EXPECT_EQ(tool.input, std::nullopt);
  EXPECT_EQ(tool.publication, std::nullopt);
  EXPECT_EQ(tool.status.rawValue, "");
  EXPECT_FALSE(tool.outputTruncated);

  auto agent = decoded(R"({"type":"agent","data":{"parent_response_id":"p","required":1,"text_offset":3}})");
  const auto& run = std::get<TDChat::Agent>(agent->payload);
  EXPECT_EQ(run.runId, "");
  EXPECT_FALSE(run.required);
  EXPECT_EQ(run.textOffset, 3);

  auto goal = decoded(R"({"type":"goal","data":{"goal_id":"g","kind":"set","goal":{"objective":"o","max_turns":3,
      "max_cost_usd":1.5},"missing":null}})");
  const auto& event = std::get<TDChat::GoalEvent>(goal->payload);
  ASSERT_TRUE(event.goal);
  EXPECT_EQ(event.goal->objective, "o");
  EXPECT_EQ(event.goal->rubric, "");
  EXPECT_EQ(event.goal->maxTurns, 3);
  EXPECT_EQ(event.goal->maxCostUsd, 1.5);
  EXPECT_EQ(event.missing, JSONValue::null());
  EXPECT_EQ(event.changed, std::nullopt);
}

TEST(ChatEvents, HistoryBatchesVoiceAndTranscripts) {
  auto batch = decoded(R"({"type":"history","data":{"part":2,"forked_from":{"before_message":"m"},"items":[
      {"role":"user","text":"a","client_id":"c"},{"role":"system","text":"x"},{"role":"assistant"},7,
      {"role":"assistant","text":"b","text_truncated":true,"response_id":"r"}]}})");
  ASSERT_TRUE(batch);
  const auto& history = std::get<ChatEvent::History>(batch->payload);
  EXPECT_EQ(history.parts, 3);
  EXPECT_EQ(history.forkedFrom, std::nullopt);
  ASSERT_EQ(history.items.size(), 2u);
  EXPECT_FALSE(history.items[0].assistant);
  EXPECT_TRUE(history.items[1].assistant);
  EXPECT_TRUE(history.items[1].truncated);

  auto fork = decoded(R"({"type":"history","data":{"part":0,"parts":"4","items":[],"forked_from":{"chat_id":"k"}}})");
  const auto& forked = std::get<ChatEvent::History>(fork->payload);
  EXPECT_EQ(forked.parts, 1);
  EXPECT_EQ(forked.forkedFrom, (TDChat::ForkedFrom{"k", ""}));

  auto line = decoded(R"({"type":"transcript","data":{"id":"t","text":"hi"}})");
  EXPECT_TRUE(std::get<ChatEvent::Line>(line->payload).final);
  auto said = decoded(R"({"type":"transcript","data":{"id":"t","text":"hi","final":false,"role":"assistant"}})");
  EXPECT_FALSE(std::get<ChatEvent::Line>(said->payload).final);
  EXPECT_EQ(std::get<ChatEvent::Line>(said->payload).role, TDChat::VoiceRole::assistant);

  auto voice = decoded(R"({"type":"voice","data":{"voice_id":"v","status":"paused","seconds":"3"}})");
  const auto& made = std::get<TDChat::VoiceEvent>(voice->payload);
  EXPECT_EQ(made.status.rawValue, "paused");
  EXPECT_EQ(made.seconds, std::nullopt);
  EXPECT_EQ(made.delegation, "");
}

}  // namespace
}  // namespace Tandro
