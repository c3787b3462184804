/*
 * Checks the JSON and text helpers: compact and ordered writing, strict parsing, cutting and
 * trimming by character, and random ids. Non-ASCII input and output are spelled as UTF-8 bytes, so
 * the results don't depend on the source file's encoding.
 */
#include "util/Json.hpp"
#include "util/JsonLine.hpp"
#include "util/Text.hpp"

#include <gtest/gtest.h>

using namespace ostrel::util;

TEST(Compact, SortsMembersAndWritesNoSpace) {
  Json value = Json::parse(R"({"b":[1,-2,3.5,true,null],"a":{"z":"x","\u00e9":"\u0001\u007f\"\\/"}, "B":1.0})");
  // Members sort by byte value, so B comes before a, and z before the two-byte letter. Control
  // character 1 is escaped, while 0x7F and the slash are written as they are.
  EXPECT_EQ(compact(value),
            "{\"B\":1.0,\"a\":{\"z\":\"x\",\"\xC3\xA9\":\"\\u0001\x7f\\\"\\\\/\"},\"b\":[1,-2,3.5,true,null]}");
}

// The largest unsigned and smallest signed 64-bit integers must come back digit for digit; a trip
// through a double would round the first up to 18446744073709551616.
TEST(Compact, IntegersAndDoublesStayApart) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (auto [in, out] :
       {Case{"18446744073709551615", "18446744073709551615"}, Case{"-9223372036854775808", "-9223372036854775808"},
        Case{"0.1", "0.1"}, Case{"1e300", "1e+300"}, Case{"2.0", "2.0"}}) {
    EXPECT_EQ(compact(Json::parse(in)), out) << in;
  }
}

TEST(JsonLineWriter, KeepsTheGivenOrder) {
  auto line = JsonLine().text("type", "at").number("index", 3).boolean("b", false).texts("c", {"x", "y\n"}).finish();
  EXPECT_EQ(line, "{\"type\":\"at\",\"index\":3,\"b\":false,\"c\":[\"x\",\"y\\n\"]}");
}

TEST(Parse, OneValueWithSpaceAroundAndNothingElse) {
  struct Case {
    std::string text;
    bool ok;
  };
  std::vector<Case> cases{{" {\"a\":1} ", true},
                          {"{} {}", false},
                          {"", false},
                          {"nul", false},
                          {"\"\xff\"", false},
                          {std::string(200, '[') + std::string(200, ']'), false},
                          {std::string(100, '[') + std::string(100, ']'), true}};
  for (const auto& c : cases) {
    Json out;
    EXPECT_EQ(parse(c.text, out), c.ok) << c.text;
  }
}

TEST(Clamp, CountsCharactersNotBytes) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string out;
  };
  // The ellipsis comes on top of the maximum, so a cut text has max + 1 characters. Text of
  // exactly the maximum is left alone.
  std::vector<Case> cases{{"abc", 3, "abc"},
                          {"abcd", 3, "abc\xE2\x80\xA6"},
                          {"", 0, ""},
                          {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9\xE2\x80\xA6"},
                          {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80\xE2\x80\xA6"},
                          {"ab", 0, "\xE2\x80\xA6"}};
  for (const auto& c : cases) EXPECT_EQ(clamp(c.text, c.max), c.out) << c.text;
  EXPECT_EQ(clamp(std::string(240, 'x'), 240), std::string(240, 'x'));
  EXPECT_EQ(clamp(std::string(241, 'x'), 240), std::string(240, 'x') + "\xE2\x80\xA6");
}

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
  // C2 A0 is the no-break space and E3 80 80 the ideographic space.
  EXPECT_EQ(trim("  \n\xC2\xA0 hi there\t\xE3\x80\x80"), "hi there");
  EXPECT_EQ(trim(" \n "), "");
  EXPECT_TRUE(blank("\r\n  "));
}

TEST(Uuid, IsVersionFourLowerCase) {
  std::string id = uuid();
  ASSERT_EQ(id.size(), 36u);
  // With dashes at 8, 13, 18 and 23, index 14 holds the version and index 19 the variant.
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
  EXPECT_NE(uuid(), id);
  EXPECT_EQ(uuidFrom({}), "00000000-0000-4000-8000-000000000000");
}
