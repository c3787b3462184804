// Agent events, failure reading, tool descriptions and the Producer's instruction texts.
#include "Producer/AgentEvent.hpp"
#include "Producer/Instructions.hpp"
#include "Producer/ProducerTool.hpp"
#include "Producer/ProducerToolResult.hpp"
#include "Producer/SendableBox.hpp"
#include "Producer/Shared.hpp"

#include <gtest/gtest.h>

#include <thread>

using namespace Producer;

namespace {

struct ReadingCase {
  QString text;
  AgentFailure expected;
};

TEST(AgentFailureReading, SortsTextsByTheirFirstMatchingGroup) {
  // 700 a's followed by 300 b's: a failure in its own words keeps the last 300 characters, so no a
  // may be left.
  QString thousand = QString(700, u'a') + QString(300, u'b');
  // The first text matches both the sign-in group and the limit group, and sign-in wins. Matching
  // ignores case and finds words inside others, as "network" in "subnetworking". A text that fits
  // no group is trimmed and kept, so blank input gives an empty text.
  const ReadingCase cases[] = {
      {"Authentication failed: quota exceeded", AgentFailure::signedOut()},
      {"Invalid API key · Please run /login", AgentFailure::signedOut()},
      {"You are NOT LOGGED IN.", AgentFailure::signedOut()},
      {"RATE LIMIT exceeded, try later", AgentFailure::limit()},
      {"429 Too Many Requests", AgentFailure::limit()},
      {"stream error: connection reset", AgentFailure::unreachable()},
      {"request timed out after 30s", AgentFailure::unreachable()},
      {"subnetworking trouble", AgentFailure::unreachable()},
      {"", AgentFailure::other("")},
      {" \n\t ", AgentFailure::other("")},
      {"  model overloaded\n", AgentFailure::other("model overloaded")},
      {thousand, AgentFailure::other(QString(300, u'b'))},
  };
  for (const auto& c : cases) EXPECT_EQ(AgentFailure::reading(c.text), c.expected) << c.text.toStdString();
}

TEST(AgentFailureReading, KeepsWholeCharactersAtTheCut) {
  // 301 characters outside the basic plane: the last 300 are 600 UTF-16 units, no half pair.
  QString emoji = QString::fromUtf8("\xF0\x9F\x8E\x99");
  QString text;
  for (int i = 0; i < 301; ++i) text += emoji;
  AgentFailure failure = AgentFailure::reading(text);
  EXPECT_EQ(failure.text.size(), 600);
  // A high half at the front shows that the cut fell between two characters and not inside a pair.
  EXPECT_TRUE(failure.text.front().isHighSurrogate());
}

TEST(AgentEventEquality, ComparesCasesAndPayloads) {
  EXPECT_EQ(AgentEvent::textPart("a"), AgentEvent::textPart("a"));
  EXPECT_NE(AgentEvent::textPart("a"), AgentEvent::tool("a"));
  EXPECT_NE(AgentEvent::started("a"), AgentEvent::started("b"));
  // Finishing without a failure is not the same as finishing with one that has no text.
  EXPECT_NE(AgentEvent::finished(), AgentEvent::finished(AgentFailure::other("")));
  EXPECT_NE(AgentEvent::finished(AgentFailure::limit()), AgentEvent::finished(AgentFailure::unreachable()));
  EXPECT_NE(AgentFailure::other("x"), AgentFailure::other("y"));
}

TEST(ProducerToolSchema, IsBuiltCompactWithSortedKeys) {
  // The keys are given with text before at, but nlohmann::json keeps its keys sorted, so at comes
  // first in the schema.
  nlohmann::json properties{{"text", {{"type", "string"}, {"description", "What to say."}}},
                            {"at", {{"type", "number"}}}};
  // With nothing required, the schema has no "required" key at all, rather than an empty list.
  ProducerTool none("say", "Says.", properties, {});
  EXPECT_EQ(
      none.schema,
      R"({"properties":{"at":{"type":"number"},"text":{"description":"What to say.","type":"string"}},"type":"object"})");
  // The required names keep the order they were given in, unlike the sorted keys.
  ProducerTool ordered("say", "Says.", properties, {"text", "at"});
  EXPECT_EQ(
      ordered.schema,
      R"({"properties":{"at":{"type":"number"},"text":{"description":"What to say.","type":"string"}},"required":["text","at"],"type":"object"})");

  // A text that is not UTF-8 cannot be written as JSON.
  ProducerTool broken("bad", "Bad.", nlohmann::json{{"x", std::string("\xff")}}, {});
  EXPECT_EQ(broken.schema, "{}");
  // "{}" is itself a valid object, so it reads back as empty and not as the fallback of the next
  // test.
  EXPECT_EQ(broken.schemaObject(), nlohmann::json::object());
}

TEST(ProducerToolSchema, ReadsBackAsAnObjectOrTheEmptyDefault) {
  // The fallback stands in both for text that is not JSON and for JSON that is not an object; any
  // object is returned as it is.
  nlohmann::json fallback{{"type", "object"}, {"properties", nlohmann::json::object()}};
  EXPECT_EQ(ProducerTool("a", "", QByteArray("not json")).schemaObject(), fallback);
  EXPECT_EQ(ProducerTool("a", "", QByteArray("[1,2]")).schemaObject(), fallback);
  EXPECT_EQ(ProducerTool("a", "", QByteArray(R"({"type":"object","x":1})")).schemaObject(),
            (nlohmann::json{{"type", "object"}, {"x", 1}}));
}

TEST(ProducerToolResultEquality, TellsNoImageFromAnEmptyOne) {
  // Leaving the image out and passing an empty one are different values, although neither has
  // bytes.
  EXPECT_NE(ProducerToolResult("a", false), ProducerToolResult("a", false, QByteArray()));
  EXPECT_EQ(ProducerToolResult("a", true, QByteArray("j")), ProducerToolResult("a", true, QByteArray("j")));
}

TEST(SharedBox, SerialisesEveryChange) {
  Shared<int> count(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([count] {
      // Four threads add 10000 each. Without the lock around the read and the write some steps
      // would be lost and the sum would fall short of 40000.
      for (int i = 0; i < 10000; ++i) count.with([](int& v) { ++v; });
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(count.get(), 40000);
}

TEST(SendableBoxWrap, KeepsWhatTheClientReads) {
  // ordered_json keeps the keys in the order of the source text.
  auto parse = [](const char* text) { return std::optional(nlohmann::ordered_json::parse(text)); };
  SendableBox::Map object =
      SendableBox::wrap(parse(R"({"a":true,"b":"x","c":7,"d":null,"e":{"f":1},"g":1.5,"h":[1]})"));
  // Booleans, strings and integers keep their values. The object, the fraction and the list are
  // merely noted as present, and the null d leaves no entry.
  SendableBox::Map expected{{"a", SendableBox::boolean(true)}, {"b", SendableBox::string("x")},
                            {"c", SendableBox::integer(7)},    {"e", SendableBox::present()},
                            {"g", SendableBox::present()},     {"h", SendableBox::present()}};
  EXPECT_EQ(object, expected);
  // A list at the top level is kept whole, as its JSON text under the key "array".
  EXPECT_EQ(SendableBox::wrap(parse(R"([1,{"a":2}])")),
            (SendableBox::Map{{"array", SendableBox::data(R"([1,{"a":2}])")}}));
  // A bare value and no value at all both give an empty map.
  EXPECT_TRUE(SendableBox::wrap(parse(R"("text")")).empty());
  EXPECT_TRUE(SendableBox::wrap(std::nullopt).empty());

  EXPECT_EQ(SendableBox::id(parse("12")), 12);
  EXPECT_EQ(SendableBox::id(parse(R"("engine-3")")), "engine-3");
  // An id is an integer or a string; a fraction or a missing id becomes 0.
  EXPECT_EQ(SendableBox::id(parse("1.5")), 0);
  EXPECT_EQ(SendableBox::id(std::nullopt), 0);
}

TEST(ProducerInstructions, ShareTheirHeadAndClosingAndEndWithoutANewline) {
  const QString head = QStringLiteral("You are the Producer in Corvane");
  const QString closing = QStringLiteral("- Each message starts with a line in square brackets");
  for (const QString* text : {&Instructions::ostrelProducer(), &Instructions::producer(), &Instructions::builtIn()}) {
    EXPECT_TRUE(text->startsWith(head));
    EXPECT_TRUE(text->endsWith(QStringLiteral("switched on.")));
    // The texts use the plain apostrophe throughout.
    EXPECT_FALSE(text->contains(u'\u2019'));
  }
  // The three differ only between the head's nine lines and the closing's three.
  auto outside = [](const QString& text) {
    QStringList lines = text.split(u'\n');
    return lines.mid(0, 9) + lines.mid(lines.size() - 3);
  };
  EXPECT_EQ(outside(Instructions::ostrelProducer()), outside(Instructions::producer()));
  EXPECT_EQ(outside(Instructions::producer()), outside(Instructions::builtIn()));
  // 14 lines less the shared 12 leave two lines of its own in the middle; the 13 below leave one.
  EXPECT_EQ(Instructions::ostrelProducer().split(u'\n').size(), 14);
  EXPECT_EQ(Instructions::producer().split(u'\n').size(), 13);
  EXPECT_EQ(Instructions::ostrelProducer().count(u'\u2014'), 1);
  EXPECT_EQ(Instructions::producer().count(u'\u2014'), 0);
  // Index 9 is the first line after the nine of the head, so this is the one line that producer()
  // has for itself.
  EXPECT_TRUE(Instructions::producer().split(u'\n')[9].startsWith(QStringLiteral("- You can search the web")));
  EXPECT_EQ(Instructions::builtIn().split(u'\n').size(), 14);
  // With 14 lines, the last three begin at index 11.
  EXPECT_TRUE(Instructions::builtIn().split(u'\n')[11].startsWith(closing));

  // An empty place gets no special treatment: the brackets and the words stay.
  EXPECT_EQ(Instructions::place(QString()), QStringLiteral("[The person is on: ]"));
  EXPECT_EQ(Instructions::place(QStringLiteral("Edit")), QStringLiteral("[The person is on: Edit]"));
}

}  // namespace
