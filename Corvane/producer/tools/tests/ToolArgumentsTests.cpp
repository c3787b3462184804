/*
 * Checks how the JSON arguments of a tool call are decoded and then read by key as lists, times,
 * flags, numbers and texts. The tests decode short JSON through args() and compare what a reader
 * returns. A reader that refuses throws StudioTools::Refusal, which refusal() turns into its text
 * so that the exact wording can be compared.
 */
#include "StudioTools.hpp"
#include "ToolArguments.hpp"

#include <gtest/gtest.h>

using namespace Corvane;

namespace {

ToolArguments args(const char* json) { return ToolArguments::decode(QByteArray(json)); }

// Gives "(read)" when nothing is thrown, so a missing refusal shows up as a plain mismatch of
// texts.
std::string refusal(const std::function<void()>& read) {
  try {
    read();
  } catch (const StudioTools::Refusal& refused) {
    return refused.text.toStdString();
  }
  return "(read)";
}

}  // namespace

TEST(ToolArguments, DecodesOnlyObjects) {
  // The last entry holds a raw 0xFF byte, which is never valid UTF-8, inside an otherwise
  // well-formed object.
  for (const char* bytes : {"not json", "[1, 2]", "\"text\"", "12", "", "{\"a\": \"\xff\"}"})
    EXPECT_EQ(args(bytes).at("a"), nullptr) << bytes;
  // Nesting deeper than 64 levels reads as empty arguments.
  std::string deep = "{\"a\": " + std::string(100, '[') + std::string(100, ']') + "}";
  EXPECT_EQ(args(deep.c_str()).at("a"), nullptr);
  // Two levels of nesting still decode, so the deep case fails for its depth and not for holding
  // arrays.
  EXPECT_NE(args(R"({"a": [[1]]})").at("a"), nullptr);
}

TEST(ToolArguments, ReadsLists) {
  // Null and the object are dropped while the numbers and true become text, so six entries leave
  // four.
  EXPECT_EQ(args(R"({"k": ["a", 2, null, 2.5, true, {}]})").list("k"),
            (std::vector<std::string>{"a", "2", "2.5", "1"}));
  EXPECT_EQ(args(R"({"k": "a"})").list("k"), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(args(R"({"k": 3})").list("k").empty());
  EXPECT_TRUE(args("{}").list("k").empty());
}

TEST(ToolArguments, ReadsTimes) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> frames;
    bool refused;
  };
  // Plain numbers are seconds of 48,000 frames; 12:40.5 is 760 s and 24,000 frames for the half. A
  // missing key gives no time and no refusal.
  const Case cases[] = {
      {R"({})", std::nullopt, false},
      {R"({"t": 90})", 90 * 48000, false},
      {R"({"t": "1:02:03"})", (3600 + 120 + 3) * std::int64_t(48000), false},
      {R"({"t": "12:40.5"})", 760 * 48000 + 24000, false},
      {R"({"t": {}})", std::nullopt, true},
      {R"({"t": "soon"})", std::nullopt, true},
      {R"({"t": 1e300})", std::nullopt, true},
      {R"({"t": "99999999999999999999:00"})", std::nullopt, true},
      {R"({"t": 192153584101142})", std::nullopt, true},  // past what 64-bit frames hold
  };
  for (const Case& c : cases) {
    const auto a = args(c.json);
    if (c.refused) {
      EXPECT_EQ(refusal([&] { a.time("t"); }), "t is a time like 12:40 or 1:02:03.") << c.json;
    } else {
      EXPECT_EQ(a.time("t"), c.frames) << c.json;
    }
  }
}

TEST(ToolArguments, ReadsFlagsAndNumbers) {
  EXPECT_EQ(args(R"({"f": "TRUE"})").flag("f"), std::nullopt);
  EXPECT_EQ(args(R"({"f": "yes"})").flag("f"), std::nullopt);
  EXPECT_EQ(args(R"({"f": 2})").flag("f"), true);
  EXPECT_EQ(args(R"({"f": true})").flag("f"), true);
  EXPECT_EQ(args(R"({"f": "false"})").flag("f"), false);
  EXPECT_EQ(args(R"({"f": 0})").flag("f"), false);

  struct Case {
    const char* json;
    std::optional<std::int64_t> number;
  };
  // Fractions are cut toward zero in real numbers, but the text "12.5" gives nothing. One past the
  // 64-bit maximum gives nothing, while the minimum itself is read.
  const Case cases[] = {
      {R"({"n": "12.5"})", std::nullopt},
      {R"({"n": " 3"})", std::nullopt},
      {R"({"n": "-3"})", -3},
      {R"({"n": "+4"})", 4},
      {R"({"n": 12.9})", 12},
      {R"({"n": -12.9})", -12},
      {R"({"n": true})", 1},
      {R"({"n": 1e300})", std::nullopt},
      {R"({"n": 18446744073709551615})", std::nullopt},
      {R"({"n": "9223372036854775808"})", std::nullopt},
      {R"({"n": "-9223372036854775808"})", std::numeric_limits<std::int64_t>::min()},
      {R"({"n": "-"})", std::nullopt},
      {R"({"n": null})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(args(c.json).number("n"), c.number) << c.json;
}

TEST(ToolArguments, ReadsTexts) {
  // Spaces and tabs alone count as missing, yet a lone line feed is a text; what is read keeps its
  // outer spaces.
  EXPECT_EQ(refusal([] { args(R"({"t": "   \t"})").text("t"); }), "t is needed.");
  EXPECT_EQ(refusal([] { args(R"({})").text("t"); }), "t is needed.");
  EXPECT_EQ(refusal([] { args(R"({"t": 5})").text("t"); }), "t is needed.");
  EXPECT_EQ(args(R"({"t": " a "})").text("t"), " a ");
  EXPECT_EQ(args(R"({"t": "\n"})").text("t"), "\n");
}
