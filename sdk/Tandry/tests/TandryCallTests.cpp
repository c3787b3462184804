/*
 * Checks how an API call is turned into the text that goes on the wire: path segments, query
 * items, header values, and form or JSON bodies. A value given as JSON, a date or an optional is
 * converted to its text form and then percent-encoded where it lands in a URL or a form.
 * Conversions that can fail answer a result that is tested before its value is read. Nothing is
 * sent, so these tests need no client or network.
 */
#include "Tandry/Call/TandryCall.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Tandry;

namespace {

TandryCall makeCall() { return TandryCall("ListThings", "GET", "/things", {}, {{200, TandryAnswerKind::json}}, false); }

// The two-argument query() adds to the call and the one without arguments reads back what was
// added, so a list may come back as several items and null as none.
std::vector<QueryItem> itemsOf(const nlohmann::json& value, const std::string& name = "q") {
  auto call = makeCall();
  EXPECT_TRUE(call.query(name, value).has_value());
  return call.query();
}

}  // namespace

// Encoding works on UTF-8 bytes, not characters: the two bytes C3 A9 of one letter become %C3%A9.
// A slash inside a value is encoded too, or it would split the segment in two.
TEST(TandryCall, SegmentsEncodeEveryByteOutsideTheUnreservedSet) {
  struct Case {
    std::string value, encoded;
  } cases[] = {
      {"a b/c", "a%20b%2Fc"}, {"\xC3\xA9", "%C3%A9"}, {"-._~", "-._~"}, {"...", "..."}, {"a+b?#", "a%2Bb%3F%23"},
  };
  for (const auto& c : cases) {
    auto encoded = TandryCall::segment("DeleteDevice", "id", c.value);
    ASSERT_TRUE(encoded) << c.value;
    EXPECT_EQ(*encoded, c.encoded);
  }
}

// An empty, "." or ".." segment would change which path the URL names once it is normalised, so
// these are refused rather than encoded. Three dots are an ordinary segment and pass the test
// above.
TEST(TandryCall, SegmentsRefuseEmptyAndDotSegments) {
  struct Case {
    std::string value, message;
  } cases[] = {
      {"", "DeleteDevice: id cannot be empty"},
      {".", "DeleteDevice: id cannot be \".\""},
      {"..", "DeleteDevice: id cannot be \"..\""},
  };
  for (const auto& c : cases) {
    auto encoded = TandryCall::segment("DeleteDevice", "id", c.value);
    ASSERT_FALSE(encoded) << c.value;
    EXPECT_EQ(encoded.error().code, "invalid_path_parameter");
    // Status 0 because the call fails before any request, so there is no HTTP answer to take one
    // from.
    EXPECT_EQ(encoded.error().status, 0);
    EXPECT_EQ(encoded.error().op, "DeleteDevice");
    EXPECT_EQ(encoded.error().message, c.message);
  }
}

TEST(TandryCall, QueryValuesFlattenListsAndDropNull) {
  using Items = std::vector<QueryItem>;
  EXPECT_EQ(itemsOf({1, 2, 3}, "ids"), (Items{{"ids", "1"}, {"ids", "2"}, {"ids", "3"}}));
  // Nested lists are flattened into one run of items under the same name.
  EXPECT_EQ(itemsOf(nlohmann::json::array({{1}, {2}})), (Items{{"q", "1"}, {"q", "2"}}));
  EXPECT_EQ(itemsOf(nlohmann::json::array()), Items{});
  EXPECT_EQ(itemsOf(nullptr), Items{});
  EXPECT_EQ(itemsOf({"a", "b"}, "tag"), (Items{{"tag", "a"}, {"tag", "b"}}));
  EXPECT_EQ(itemsOf(20, "limit"), (Items{{"limit", "20"}}));
  // The inner pair makes this a JSON object, which is sent as one item holding its compact JSON
  // text.
  EXPECT_EQ(itemsOf({{"k", "v/w"}}), (Items{{"q", "{\"k\":\"v/w\"}"}}));

  auto call = makeCall();
  ASSERT_TRUE(call.query("since", Date{1714554245.12}));
  // An absent optional is a success that adds nothing, which is why the list below has one item.
  ASSERT_TRUE(call.query("absent", std::optional<int>()));
  EXPECT_EQ(call.query(), (Items{{"since", "2024-05-01T09:04:05.120Z"}}));
}

// Whole doubles below 1e15 lose their fraction, so 2.0 gives "2", and 1e15 itself switches to
// exponent form. Negative zero loses its sign, null gives empty text, and a list gives its JSON.
TEST(TandryCall, TextFormOfValues) {
  struct Case {
    nlohmann::json value;
    std::string text;
  } cases[] = {
      {2.0, "2"},
      {-0.0, "0"},
      {1e15, "1e+15"},
      {999999999999999.0, "999999999999999"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {1e-7, "1e-07"},
      {-3, "-3"},
      {true, "true"},
      {false, "false"},
      {"text", "text"},
      {nullptr, ""},
      {{1, "a/b"}, "[1,\"a/b\"]"},
  };
  for (const auto& c : cases) {
    auto text = TandryCall::text(c.value);
    ASSERT_TRUE(text) << c.value.dump();
    EXPECT_EQ(*text, c.text) << c.value.dump();
  }
  // Infinity has no JSON form, so it is refused.
  EXPECT_FALSE(TandryCall::text(std::numeric_limits<double>::infinity()));
}

TEST(TandryCall, TargetEncodesTheQueryAndPlusSigns) {
  auto call = makeCall();
  EXPECT_EQ(call.target(), "/things");
  ASSERT_TRUE(call.query("a+b", "a+b c&d=e"));
  // A space becomes %20 and a plus becomes %2B, in names as well as values: a bare plus in a query
  // is often read back as a space.
  EXPECT_EQ(call.target(), "/things?a%2Bb=a%2Bb%20c%26d%3De");
}

TEST(TandryCall, AnAbsentHeaderValueKeepsTheHeader) {
  auto call = makeCall();
  ASSERT_TRUE(call.header("X-Count", 3));
  // An absent value succeeds and leaves the 3 set before it. A present value replaces it.
  ASSERT_TRUE(call.header("X-Count", std::optional<int>()));
  EXPECT_EQ(call.headers().at("X-Count"), "3");
  ASSERT_TRUE(call.header("X-Count", 4.5));
  EXPECT_EQ(call.headers().at("X-Count"), "4.5");
}

// The outer list holds alternatives and the inner lists the schemes each needs together. One
// alternative that names userJWT is enough, even when another does without it.
TEST(TandryCall, TakesUserTokenWhenAnAlternativeNamesIt) {
  TandryCall none("A", "GET", "/a", {{"ApiKeyAuth"}}, {}, false);
  TandryCall some("A", "GET", "/a", {{"ApiKeyAuth"}, {"userJWT", "ApiKeyAuth"}}, {}, false);
  EXPECT_FALSE(none.takesUserToken());
  EXPECT_TRUE(some.takesUserToken());
}

TEST(TandryBody, FormBodiesSortKeysDropNullAndRepeatLists) {
  nlohmann::json value = {{"b", 2}, {"a", "x y"}, {"c", {1, 2}}, {"n", nullptr}, {"o", {{"k", 1}}}};
  auto body = TandryBody::form(value, "application/x-www-form-urlencoded");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->kind, TandryBody::Kind::form);
  EXPECT_EQ(body->contentType, "application/x-www-form-urlencoded");
  // The null key "n" is gone, "c" appears once per element, and the object under "o" is encoded as
  // JSON text, with its colon left as it is.
  EXPECT_EQ(body->data, "a=x%20y&b=2&c=1&c=2&o=%7B%22k%22:1%7D");

  // A form needs keys, so a list or a bare string at the top is refused.
  EXPECT_FALSE(TandryBody::form(nlohmann::json::array({1}), "application/x-www-form-urlencoded"));
  EXPECT_FALSE(TandryBody::form("bare", "application/x-www-form-urlencoded"));
}

TEST(TandryBody, JsonBodiesUseTheSharedEncoder) {
  auto body = TandryBody::json(nlohmann::json{{"path", "/a/b"}}, "application/json");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->data, "{\"path\":\"/a/b\"}");
  // NaN cannot be written as JSON, so the body is refused instead of being sent as null.
  EXPECT_FALSE(TandryBody::json(std::nan(""), "application/json"));
}
