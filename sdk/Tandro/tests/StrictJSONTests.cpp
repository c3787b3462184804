#include "Tandro/Transit/Segment.hpp"
#include "Tandro/Transit/WireJSON.hpp"

#include <gtest/gtest.h>

namespace Tandro {
namespace {

TEST(WireJSON, RefusalsNameTheByte) {
  struct Case {
    std::string input;
    std::string message;
  };
  // The reported byte is sometimes where the bad token starts and sometimes the position reached.
  // tru is refused at 0, where the word starts, but the raw tab sits at byte 2 and is reported at
  // 3, after it was consumed. The byte 0xFF is reported past the closing quote. A plain value
  // counts as a nesting level too: 128 brackets around 1 fail at byte 128, where the 1 stands.
  const std::vector<Case> cases{
      {"", "not JSON at byte 0: the text ends before a value"},
      {"  ", "not JSON at byte 2: the text ends before a value"},
      {"\xEF\xBB\xBF{}", "not JSON at byte 0: no value starts here"},
      {"01", "not JSON at byte 1: text after the value"},
      {"-", "not JSON at byte 1: no value starts here"},
      {"1.", "not JSON at byte 2: a number's digits"},
      {"1e+", "not JSON at byte 3: a number's digits"},
      {"tru", "not JSON at byte 0: not true"},
      {"truex", "not JSON at byte 4: text after the value"},
      {"nul", "not JSON at byte 0: not null"},
      {"[1,]", "not JSON at byte 3: no value starts here"},
      {R"({"a":1,})", "not JSON at byte 7: a member's name is a string"},
      {"[1 2]", "not JSON at byte 3: an array's items are separated by , and end with ]"},
      {R"({"a" 1})", "not JSON at byte 5: a member's name is followed by :"},
      {R"({"a":1 "b":2})", "not JSON at byte 7: an object's members are separated by , and end with }"},
      {"{1:2}", "not JSON at byte 1: a member's name is a string"},
      {"\"a\tb\"", "not JSON at byte 3: a control character in a string"},
      {"\"abc", "not JSON at byte 4: a string is not closed"},
      {"\"ab\\", "not JSON at byte 4: a string is not closed"},
      {"\"\\u12", "not JSON at byte 3: \\u takes four hex digits"},
      {"\"\\u12zz\"", "not JSON at byte 3: \\u takes four hex digits"},
      {"\"\\x\"", "not JSON at byte 3: an escape JSON does not have"},
      {"\"\\ud800\"", "not JSON at byte 7: a surrogate alone"},
      {"\"\\udc00\"", "not JSON at byte 7: a surrogate alone"},
      {"\"\\ud800\\u0041\"", "not JSON at byte 13: a surrogate alone"},
      {"\"\xff\"", "not JSON at byte 3: a string is not UTF-8"},
      {std::string(129, '['), "not JSON at byte 128: nested deeper than 128"},
      {std::string(128, '[') + "1" + std::string(128, ']'), "not JSON at byte 128: nested deeper than 128"},
  };
  for (const auto& [input, message] : cases) {
    auto read = WireJSON::read(input);
    ASSERT_FALSE(read) << input;
    EXPECT_EQ(read.error().message, message) << input;
  }
  EXPECT_TRUE(WireJSON::read(std::string(128, '[') + std::string(128, ']')));
}

TEST(WireJSON, KeepsOrderNumbersAndTheLastOfRepeatedNames) {
  auto read = WireJSON::read(R"( {"a" : 1, "b":[1.50, -0, 1E+2, true, null], "a": 3, "s":"\u0041\/\ud83d\ude00"} )");
  ASSERT_TRUE(read) << read.error().message;
  // The repeated a keeps its first place and takes its last value, 3. Numbers come back as they
  // were spelled, while the escaped surrogate pair returns as four UTF-8 bytes.
  EXPECT_EQ(read->written(), "{\"a\":3,\"b\":[1.50,-0,1E+2,true,null],\"s\":\"A/\xF0\x9F\x98\x80\"}");
  EXPECT_NE(*WireJSON::read("1"), *WireJSON::read("1.0"));
  EXPECT_EQ(WireJSON::read(R"({"x":{"y":2}})")->member("x")->member("y")->numberValue()->text, "2");
  // Asking a value that is not an object for a member gives a null pointer, so a chain like the
  // one above needs a known shape.
  EXPECT_EQ(WireJSON::read("[1]")->member("x"), nullptr);
  EXPECT_EQ(WireJSON::string("\t\x01/\xC3\xA9\"\\").written(), "\"\\t\\u0001/\xC3\xA9\\\"\\\\\"");
}

TEST(FieldPlaces, Segments) {
  using Transit::Segment;
  using Path = std::vector<Segment>;
  // An empty path means the mark is the prefix itself; no path means the mark lies outside it.
  // /bodyx/y is outside because a prefix has to end where a segment ends.
  EXPECT_EQ(Transit::segments("/body", "/body"), Path{});
  EXPECT_FALSE(Transit::segments("/body", "/query"));
  EXPECT_FALSE(Transit::segments("/bodyx/y", "/body"));
  EXPECT_FALSE(Transit::segments("/bod", "/body"));
  EXPECT_EQ(Transit::segments("/body/", "/body"), Path{Segment::name("")});
  EXPECT_EQ(Transit::segments("/body//a", "/body"), (Path{Segment::name(""), Segment::name("a")}));
  // A bare * stands for the items of an array, ~2 for a member literally called *, and ~1 for a
  // slash within a name.
  EXPECT_EQ(Transit::segments("/body/a~1b/~2/*", "/body"),
            (Path{Segment::name("a/b"), Segment::name("*"), Segment::items()}));
  EXPECT_EQ(Transit::escapeSegment("a/b*~"), "a~1b~2~0");
  // The text escapes to ~01~1~2~02. On the way back the ~ made from ~0 must not join the 1 after
  // it, or a slash would appear.
  EXPECT_EQ(Transit::unescapeSegment(Transit::escapeSegment("~1/*~2")), "~1/*~2");
  for (auto index : {"0", "7", "12"}) EXPECT_TRUE(Transit::isIndex(index)) << index;
  for (auto index : {"00", "01", "-1", "+1", "", "1a"}) EXPECT_FALSE(Transit::isIndex(index)) << index;
}

TEST(FieldPlaces, WalkReachesEveryPlaceOnce) {
  struct Case {
    const char* json;
    const char* mark;
    std::vector<std::string> visited;
  };
  // A place that does not exist is skipped without an error: index 5 of five items, * on an
  // object, a name below a string. 01 is no index for an array but is an ordinary member name for
  // an object.
  const std::vector<Case> cases{
      {R"({"a":1})", "/body", {"/body"}},
      {R"([{"x":1},{"y":2},{"x":3}])", "/body/*/x", {"/body/0/x", "/body/2/x"}},
      {R"({"a":[1]})", "/body/*", {}},
      {R"([1,2])", "/body/01", {}},
      {R"({"01":1})", "/body/01", {"/body/01"}},
      {R"([1,2,3,4,5])", "/body/5", {}},
      {R"([1,2,3,4,5])", "/body/4", {"/body/4"}},
      {R"({"a/b":{"*":1}})", "/body/a~1b/~2", {"/body/a~1b/~2"}},
      {R"({"a":"s"})", "/body/a/b", {}},
      {R"({"a":1})", "/body/b", {}},
  };
  for (const auto& [json, mark, expected] : cases) {
    std::vector<std::string> visited;
    Transit::Leaf<std::string> leaf = [&](const std::string& pointer, const WireJSON&) {
      visited.push_back(pointer);
      return std::expected<WireJSON, std::string>(WireJSON::string("X"));
    };
    auto walked = Transit::walk<std::string>(*WireJSON::read(json), *Transit::segments(mark, "/body"), "/body", leaf);
    ASSERT_TRUE(walked) << mark;
    EXPECT_EQ(visited, expected) << json << " " << mark;
  }
  // The walk returns the document rebuilt around the replacements, with z and the order of members
  // unchanged.
  auto replaced = Transit::walk<std::string>(
      *WireJSON::read(R"({"k":[{"x":1},{"x":2}],"z":0})"), *Transit::segments("/body/k/*/x", "/body"), "/body",
      [](const std::string&, const WireJSON&) { return std::expected<WireJSON, std::string>(WireJSON::null()); });
  EXPECT_EQ(replaced->written(), R"({"k":[{"x":null},{"x":null}],"z":0})");
}

TEST(FieldPlaces, AFailingLeafStopsTheWalk) {
  std::vector<std::string> visited;
  Transit::Leaf<std::string> leaf = [&](const std::string& pointer,
                                        const WireJSON&) -> std::expected<WireJSON, std::string> {
    // Recorded before the failure is returned, so visited ends with the failing place and shows
    // that /body/2 was not reached.
    visited.push_back(pointer);
    if (pointer == "/body/1") return std::unexpected(std::string("stop"));
    return WireJSON::null();
  };
  auto walked =
      Transit::walk<std::string>(*WireJSON::read("[1,2,3]"), *Transit::segments("/body/*", "/body"), "/body", leaf);
  ASSERT_FALSE(walked);
  EXPECT_EQ(walked.error(), "stop");
  EXPECT_EQ(visited, (std::vector<std::string>{"/body/0", "/body/1"}));
}

TEST(FieldPlaces, DisplayNames) {
  struct Case {
    const char* pointer;
    std::optional<std::string> name;
  };
  // The name is the last segment that is not an index, unescaped: /body/list/0/1 gives list.
  for (const auto& [pointer, name] :
       {Case{"/body/card/number", "number"}, Case{"/response/items/3/secret", "secret"}, Case{"/body/list/0/1", "list"},
        Case{"/body", "body"}, Case{"/body/items/0", "items"}, Case{"/body/a~1b", "a/b"}, Case{"0/1", std::nullopt}})
    EXPECT_EQ(Transit::fieldName(pointer), name) << pointer;
}

}  // namespace
}  // namespace Tandro
