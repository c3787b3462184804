/*
 * Checks the JSON value type, its conversion to and from text and records, and the limits on depth
 * and integer range. Most tests build values through parsed(), which decodes text and reports a
 * failure. Equality and hashing treat numbers as doubles, while exact unsigned whole numbers are
 * carried beside them, so several tests look at both. The last test runs a large set of good and
 * bad texts through two readers, one direct and one by way of a parsed document, and requires the
 * same outcome.
 */
#include "Tandry/Text/JSONValue.hpp"
#include "Tandry/Text/JSONValueText.hpp"
#include "Tandry/Text/TandryBox.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace Tandry;

namespace {

// Uses EXPECT because ASSERT cannot return from a function that has a result. After a failure the
// caller goes on with a default value.
JSONValue parsed(const std::string& text) {
  auto value = TandryJSON::decode<JSONValue>(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : JSONValue();
}

struct Pair {
  std::string name;
  int count = 0;
  friend bool operator==(const Pair&, const Pair&) = default;
};

// The JSON library finds this pair of functions by argument-dependent lookup, so they must stay in
// the same namespace as Pair.
void to_json(nlohmann::json& json, const Pair& pair) { json = {{"name", pair.name}, {"count", pair.count}}; }
void from_json(const nlohmann::json& json, Pair& pair) {
  json.at("name").get_to(pair.name);
  // The library's own conversion to int would cut 3.5 down to 3 without complaint; integer refuses
  // it. A missing key makes at() throw, and either exception must surface as a failed decode.
  auto count = TandryJSON::integer<int>(json.at("count"));
  if (!count) throw TandryJSON::DecodingFailure("count is not a whole number in range");
  pair.count = *count;
}

}  // namespace

TEST(JSONValue, EveryTextLandsInOneCase) {
  struct Case {
    std::string text;
    JSONValue::Kind kind;
  } cases[] = {
      {"1", JSONValue::Kind::number}, {"true", JSONValue::Kind::boolean}, {"\"1\"", JSONValue::Kind::string},
      {"[]", JSONValue::Kind::array}, {"{}", JSONValue::Kind::object},    {"null", JSONValue::Kind::null},
  };
  // The texts 1 and "1" differ only in their quotes and must land in different kinds.
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text).kind(), c.kind) << c.text;
  EXPECT_EQ(*parsed("1").numberValue(), 1.0);
  EXPECT_TRUE(parsed("[]").arrayValue()->empty());
}

TEST(JSONValue, EncodingReadsBackEqual) {
  auto value = parsed(R"({"a":[1,2.5,{"b":null}],"s":"x/y","t":true})");
  auto text = TandryJSON::encode(value);
  ASSERT_TRUE(text);
  // JSON also allows a slash to be written with a backslash, and both forms read back equal, so
  // the round trip below could not notice the difference.
  EXPECT_NE(text->find("\"x/y\""), std::string::npos) << "slashes stay unescaped";
  EXPECT_EQ(parsed(*text), value);
}

TEST(JSONValue, EqualityAndHashing) {
  EXPECT_EQ(JSONValue::number(0.0), JSONValue::number(-0.0));
  // The two zeros differ in their bits but compare equal, so their hashes must match or a hash set
  // could hold both.
  EXPECT_EQ(JSONValue::number(0.0).hash(), JSONValue::number(-0.0).hash());
  EXPECT_NE(JSONValue::number(1), JSONValue::boolean(true));
  EXPECT_NE(JSONValue::number(1), JSONValue::string("1"));
  EXPECT_NE(JSONValue::null(), JSONValue::array({}));
  // The same members in another order: order does not matter in an object, but it does in an
  // array, as [1,2] and [2,1] show below.
  auto one = parsed(R"({"x":1,"y":[true,"z"]})");
  auto two = parsed(R"({"y":[true,"z"],"x":1})");
  EXPECT_EQ(one, two);
  EXPECT_EQ(one.hash(), two.hash());
  EXPECT_NE(parsed("[1,2]"), parsed("[2,1]"));
  std::unordered_set<JSONValue> set{one, two, JSONValue::number(0.0), JSONValue::number(-0.0)};
  // Four values go in and two stay: the equal objects fall together, and so do the two zeros.
  EXPECT_EQ(set.size(), 2u);
}

TEST(JSONValue, DecodesIntoRecordsAndFailsWithTheCodersError) {
  auto pair = parsed(R"({"name":"n","count":3})").decode<Pair>();
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->count, 3);
  EXPECT_FALSE(parsed(R"({"name":"n","count":3.5})").decode<Pair>());
  EXPECT_FALSE(parsed(R"({"name":"n"})").decode<Pair>());
  // JSON has no way to write infinity, so the conversion must fail rather than produce something
  // else.
  EXPECT_FALSE(JSONValue::number(std::numeric_limits<double>::infinity()).json());
}

TEST(JSONValue, BoxesCodeAsTheirValue) {
  Pair pair{"n", 2};
  TandryBox box(pair);
  // A box adds no wrapper of its own to the text, so a field can be boxed or unboxed without
  // changing the encoded form.
  EXPECT_EQ(TandryJSON::encode(box), TandryJSON::encode(pair));
  auto read = TandryJSON::decode<TandryBox<Pair>>(R"({"name":"n","count":2})");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, box);
}

TEST(TandryJSON, NestingIsLimited) {
  // Builds balanced arrays, so nested(2) is [[]] and the depth is the only thing that can be
  // refused.
  auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
  };
  // The limit itself is still accepted; one level more is not.
  EXPECT_TRUE(TandryJSON::parse(nested(TandryJSON::maxDepth)));
  EXPECT_FALSE(TandryJSON::parse(nested(TandryJSON::maxDepth + 1)));
  // An error body of 64 KiB of brackets is refused without deep recursion.
  auto refused = TandryJSON::parse(std::string(65536, '['));
  ASSERT_FALSE(refused);
  // The text also lacks its closing brackets, so the message is checked to show that depth was the
  // reason for refusal.
  EXPECT_NE(refused.error().message.find("nested deeper"), std::string::npos);
  // Brackets inside strings do not count.
  EXPECT_TRUE(TandryJSON::parse("[\"" + std::string(500, '[') + "\"]"));
}

TEST(TandryJSON, IntegersAreReadExactlyAndInRange) {
  // Whole values count however they are written, so 5.0 gives 5. One past INT64_MAX gives nothing
  // rather than a wrapped or rounded number, and 9.3e18 is whole but above the limit of about
  // 9.22e18.
  struct Case {
    std::string text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"5", 5},
      {"5.0", 5},
      {"-7", -7},
      {"5.5", std::nullopt},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"9.3e18", std::nullopt},
      {"\"5\"", std::nullopt},
      {"true", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TandryJSON::integer<std::int64_t>(*TandryJSON::parse(c.text)), c.value) << c.text;
  // A plain cast would turn -1 into 4294967295.
  EXPECT_EQ(TandryJSON::integer<std::uint32_t>(*TandryJSON::parse("-1")), std::nullopt);
  EXPECT_EQ(TandryJSON::integer<std::uint64_t>(*TandryJSON::parse("18446744073709551615")), UINT64_MAX);
  // One more than the largest 32-bit signed integer, 2147483647.
  EXPECT_EQ(TandryJSON::integer<std::int32_t>(*TandryJSON::parse("2147483648")), std::nullopt);
}

TEST(JSONValue, WholeNumbersFromDocumentsKeepTheirExactValue) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> exact;
  };
  // 9007199254740993 is 2^53 + 1, which no double can hold; the nearest is 9007199254740992.
  // Negative and fractional numbers have no exact unsigned value, while 5.0 counts as 5 and is
  // written back as 5.
  const std::vector<Case> cases{
      {"9007199254740993", 9007199254740993u},
      {"18446744073709551615", UINT64_MAX},
      {"0", 0u},
      {"-3", std::nullopt},
      {"2.5", std::nullopt},
      {"5.0", 5u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto value = *JSONValue::from(*TandryJSON::parse(c.text));
    // An exact whole number still answers as a double too, so callers that only know numberValue
    // keep working.
    ASSERT_NE(value.numberValue(), nullptr);
    // unsignedValue gives a pointer that is null when there is no exact value; it is turned into
    // an optional here to compare with the table.
    EXPECT_EQ(value.unsignedValue() ? std::optional(*value.unsignedValue()) : std::nullopt, c.exact);
    // Written back as it came.
    EXPECT_EQ(*TandryJSON::encode(*value.json()), c.text == std::string("5.0") ? "5" : c.text);
  }
  // Equality stays that of doubles; a number made in code has no exact value.
  EXPECT_EQ(JSONValue::unsignedNumber(9007199254740993u), JSONValue::number(9007199254740992.0));
  EXPECT_EQ(JSONValue::number(7).unsignedValue(), nullptr);
  // The two compare equal as doubles, so the exact value must stay out of the hash.
  EXPECT_EQ(JSONValue::unsignedNumber(7).hash(), JSONValue::number(7).hash());
}

// Read straight into a value, a text gives what the document reader and `from` give, and is
// refused where they refuse it.
TEST(JSONValue, ParsedStraightEqualsTheValueOfTheParsedDocument) {
  // 128 levels and 129, one on each side of the limit that the final check looks for in the error
  // message.
  const std::string deepest = std::string(128, '[') + std::string(128, ']');
  const std::string deeper = std::string(129, '[') + std::string(129, ']');
  // No verdict is listed beside a text: the document route decides what is expected. A new text
  // can be added without saying whether it is valid.
  const std::vector<std::string> texts = {
      R"([null,"1","realtime:room","broadcast",{"event":"flood","seq":7,"payload":{"b":"yy"}}])",
      R"({"a":1.0,"b":-3,"c":2.5e3,"d":-0.0,"e":18446744073709551615,"f":1e20,"g":-9223372036854775808})",
      R"({"same":1,"same":2})",
      R"(["\u00e9\ud83d\ude00",true,false,{}, []])",
      "  42  ",
      deepest,
      deeper,
      "1e400",
      "[1,]",
      "{\"a\":1} x",
      "\"\xff\"",
      "",
      // Numbers at the edges of the grammar and of 64 bits.
      "-0", "-0.0", "0", "01", "-", "1.", ".5", "1e", "1e+", "+1", "1E2", "-1e2", "1e-400", "4.9e-324",
      "18446744073709551616", "-9223372036854775809", "-18446744073709551616", "123456789012345678901234567890",
      "[1.5e308,-2.2250738585072014e-308,0.1,3.141592653589793]", "[-]", "[0x1]", "[1 2]",
      // Strings: escapes, surrogates, UTF-8 as RFC 3629 allows it, control characters.
      R"(["\"\\\/\b\f\n\r\t","\u0000","\u00E9\u20ac"])",
      R"("\ud83d")", R"("\ude00")", R"("\ud83d\u0041")", R"("\ud83dx")", R"("\x")", R"("\u12")", R"("\u12g4")",
      "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"", "\"\xc0\xaf\"", "\"\xe0\x80\xaf\"",
      "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe2\x82\"", "\"\x80\"", "\"a\tb\"",
      std::string("\"a\0b\"", 5), "\"unterminated",
      // A NUL byte after the value, or anywhere: never JSON.
      std::string("[1]\0x", 5), std::string("[1]\0", 4), std::string("1 \0", 3), std::string("\0", 1),
      // Literals, blanks, byte-order marks, what may follow the value.
      "true", "tru", "nul", "nulll", "[true,false,null]", " \t\r\n[ ] ", "\xef\xbb\xbf{\"a\":1}",
      "\xef\xbb{}", "\xef\xbb\xbf", "[] []", "{\"a\" 1}", "{\"a\":}", "{a:1}", "{\"a\":1,}", "{,}",
      R"({"k":{"k":[{"k":"v"}]},"k2":[[],[[]]],"":0})", "[\"]\",\"[\",\"}{\"]",
      std::string(128, '{').substr(0, 0) + "{\"a\":" + std::string(127, '[') + std::string(127, ']') + "}",
      "{\"a\":" + std::string(128, '[') + std::string(128, ']') + "}",
  };
  // Each byte that ends a plain run of a string, at every place in and past the first words.
  std::vector<std::string> all = texts;
  // Nine specials at 25 places give 225 more texts. With at = 3, the string holds three letters,
  // the special, then the other 21. Some specials are legal inside a string and some are not, so
  // both acceptance and refusal are tried at each offset.
  for (const std::string special : {"\"", "\\n", "\\q", "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xff", "\xe2\x82"})
    for (std::size_t at = 0; at <= 24; ++at) {
      std::string run(24, 'a');
      all.push_back("\"" + run.substr(0, at) + special + run.substr(at) + "\"");
    }
  for (const auto& text : all) {
    auto straight = parseJSONValue(text);
    auto document = TandryJSON::parse(text);
    // Stays empty if either step of the document route refuses the text, so the direct reader must
    // refuse in both cases.
    std::optional<JSONValue> expected;
    if (document)
      if (auto value = JSONValue::from(*document)) expected = std::move(*value);
    // Agreement is asserted first because the lines below dereference both results. Messages are
    // cut to 80 bytes since some texts are hundreds long.
    ASSERT_EQ(straight.has_value(), expected.has_value()) << text.substr(0, 80);
    if (!straight) continue;
    // Equality works on doubles, so 9007199254740993 would pass here even if it had been rounded
    // to 9007199254740992; comparing the dumps catches that.
    EXPECT_EQ(*straight, *expected) << text.substr(0, 80);
    // The exact whole numbers are kept alike too.
    EXPECT_EQ(straight->json()->dump(), expected->json()->dump()) << text.substr(0, 80);
  }
  EXPECT_NE(parseJSONValue(deeper).error().message.find("128"), std::string::npos);
}
