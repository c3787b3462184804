/*
 * Pins down the JSON that travels between client and backend: key spelling, dates, explicit nulls,
 * free-form values and what gets refused. Small structs list their members through wireFields, and
 * the encoder and decoder use that list to convert declared names to snake_case and back. The
 * tests go from the key conversion alone to whole records, then to single value types. Two writers
 * appear, the shared one with converted keys and text dates, and a plain one that does neither.
 */
#include "Tandro/JSONDecoder.hpp"
#include "Tandro/JSONEncoder.hpp"
#include "Tandro/KeyConversion.hpp"
#include "Tandro/TDWireValue.hpp"

#include <gtest/gtest.h>

namespace Tandro {
namespace {

struct Inner {
  std::string displayName;
  static auto wireFields() { return std::tuple{wireField("displayName", &Inner::displayName)}; }
};

// One member of each kind that the coders treat differently, so a single record covers dates,
// optional and nullable members, free-form maps and nesting.
struct Record {
  Tandry::Date createdAt;
  std::string url;
  // Left out of the JSON when empty, unlike the nullable member after it, which is written as
  // null.
  std::optional<int> pageSize;
  Nullable<std::string> deletedAt;
  // Its keys are data and not member names, so they must pass through unconverted. The same holds
  // for keys inside extra.
  std::map<std::string, std::string> labels;
  std::optional<AnyCodableValue> extra;
  std::optional<Inner> owner;
  static auto wireFields() {
    return std::tuple{wireField("createdAt", &Record::createdAt), wireField("url", &Record::url),
                      wireField("pageSize", &Record::pageSize),   wireField("deletedAt", &Record::deletedAt),
                      wireField("labels", &Record::labels),       wireField("extra", &Record::extra),
                      wireField("owner", &Record::owner)};
  }
};

constexpr double january2 = 1704153600;  // 2024-01-02T00:00:00Z

TEST(KeyConversion, BothDirections) {
  struct Case {
    const char* name;
    const char* snake;
  };
  // A run of capitals counts as one word, and its last capital starts the next word when a small
  // letter follows: isHTTPSOnly splits into is, https and only.
  for (auto [name, snake] :
       {Case{"createdAt", "created_at"}, Case{"requestURL", "request_url"}, Case{"URLValue", "url_value"},
        Case{"isHTTPSOnly", "is_https_only"}, Case{"userID", "user_id"}, Case{"url", "url"}, Case{"a", "a"},
        Case{"value2X", "value2_x"}})
    EXPECT_EQ(KeyConversion::toSnakeCase(name), snake) << name;
  struct Back {
    const char* key;
    const char* name;
  };
  // The way back is not an exact inverse: request_url gives requestUrl, not requestURL.
  // Underscores at either end are kept and doubled ones inside collapse, while a key without inner
  // underscores, such as userId, stays untouched.
  for (auto [key, name] : {Back{"user_id", "userId"}, Back{"userId", "userId"}, Back{"_private_key_", "_privateKey_"},
                           Back{"user__id", "userId"}, Back{"request_url", "requestUrl"}, Back{"USER_ID", "userId"},
                           Back{"_private", "_private"}, Back{"__", "__"}, Back{"", ""}})
    EXPECT_EQ(KeyConversion::fromSnakeCase(key), name) << key;
}

TEST(SharedEncoder, WritesSnakeCaseMembersAndLeavesFreeFormKeys) {
  Record record{Tandry::Date{january2},
                "a/b",
                std::nullopt,
                Nullable<std::string>::null(),
                {{"camelKey", "x"}},
                AnyCodableValue::object({{"innerKey", AnyCodableValue::integer(1)}}),
                Inner{"Ann"}};
  auto text = JSONEncoder::tandryDefault().encode(record);
  ASSERT_TRUE(text) << text.error().message;
  // Members come out sorted by key, not in declared order. There is no page_size because it was
  // empty, deleted_at is an explicit null, and camelKey and innerKey keep their spelling.
  EXPECT_EQ(*text, R"({"created_at":"2024-01-02T00:00:00Z","deleted_at":null,"extra":{"innerKey":1},)"
                   R"("labels":{"camelKey":"x"},"owner":{"display_name":"Ann"},"url":"a\/b"})");
  // Comparing addresses shows that each call returns the same shared instance, not a new one.
  EXPECT_EQ(&JSONEncoder::tandryDefault(), &JSONEncoder::tandryDefault());
  EXPECT_EQ(&JSONDecoder::tandryDefault(), &JSONDecoder::tandryDefault());
}

TEST(SharedEncoder, DatesToWholeSecondsAndRefusesNonFiniteNumbers) {
  // The fraction is cut off, not rounded: 0.999 seconds past midnight is still written as
  // midnight.
  EXPECT_EQ(*JSONEncoder::tandryDefault().encode(Tandry::Date{january2 + 0.999}), R"("2024-01-02T00:00:00Z")");
  // 978307200 is the start of 2001 in Unix seconds, so 5.5 seconds after it is written as 5.5,
  // with the fraction kept.
  EXPECT_EQ(*JSONEncoder::plain().encode(Tandry::Date{978307200 + 5.5}), "5.5");
  // JSON has no spelling for NaN or infinity, so encoding fails instead of writing something else.
  // The next check shows that one such element fails the whole array.
  EXPECT_FALSE(JSONEncoder::tandryDefault().encode(std::nan("")));
  EXPECT_FALSE(JSONEncoder::tandryDefault().encode(std::vector<double>{1, INFINITY}));
}

// Wrapping a value must not change its JSON, whichever writer handles it.
TEST(SharedEncoder, WrappedValueWritesWhatTheValueWrites) {
  Record record{Tandry::Date{january2}, "u", 3, Nullable<std::string>::value("d"), {}, std::nullopt, std::nullopt};
  EXPECT_EQ(JSONEncoder::tandryDefault().encode(TDWireValue(record)), JSONEncoder::tandryDefault().encode(record));
  // The plain writer keeps declared names and writes dates as seconds since 2001.
  auto plain = JSONEncoder::plain().tree(TDWireValue(record));
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->contains("pageSize"));
  // 1704153600 less 978307200 leaves 725846400 seconds.
  EXPECT_EQ((*plain)["createdAt"], january2 - 978307200);
}

TEST(SharedDecoder, MatchesConvertedKeysAndKeepsFreeFormKeys) {
  // The keys user_id and snake_key sit inside free-form values, so they must survive although they
  // look like members to convert.
  auto record = JSONDecoder::tandryDefault().decode<Record>(
      R"({"created_at":"2024-01-02T00:00:00Z","url":"x","page_size":2,"deleted_at":null,)"
      R"("labels":{"user_id":"7"},"extra":{"snake_key":[1,1.5]},"owner":{"display_name":"Bo"}})");
  ASSERT_TRUE(record) << record.error().message;
  EXPECT_EQ(record->createdAt.secondsSince1970, january2);
  EXPECT_EQ(record->pageSize, 2);
  // The null was read as a value of its own, which is what sets a nullable member apart from an
  // absent one.
  EXPECT_TRUE(record->deletedAt.isNull());
  EXPECT_EQ(record->labels.count("user_id"), 1u);
  ASSERT_TRUE(record->extra && record->extra->objectValue());
  EXPECT_EQ(record->extra->objectValue()->count("snake_key"), 1u);
  EXPECT_EQ(record->owner->displayName, "Bo");
}

TEST(SharedDecoder, ExactSpellingWins) {
  // The converted spelling comes first in the text, so the result shows that the exact key wins by
  // rule and not by position.
  auto inner = JSONDecoder::tandryDefault().decode<Inner>(R"({"display_name":"snake","displayName":"exact"})");
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->displayName, "exact");
  struct Acronym {
    std::string requestURL;
    static auto wireFields() { return std::tuple{wireField("requestURL", &Acronym::requestURL)}; }
  };
  // An acronym does not come back from snake_case: a member named with one declares its key.
  EXPECT_FALSE(JSONDecoder::tandryDefault().decode<Acronym>(R"({"request_url":"x"})"));
}

TEST(SharedDecoder, DateForms) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  // A date needs a time and a zone: 01:00 at +01:00 is midnight UTC, and fractions are kept on
  // reading although the encoder drops them. A time without a zone, a bare day and a number are
  // refused.
  for (auto [text, seconds] :
       {Case{R"("2024-01-02T00:00:00Z")", january2}, Case{R"("2024-01-02T00:00:00.250Z")", january2 + 0.25},
        Case{R"("2024-01-02T01:00:00+01:00")", january2}, Case{R"("2024-01-02T00:00:00")", std::nullopt},
        Case{R"("2024-01-02")", std::nullopt}, Case{"1704153600", std::nullopt}}) {
    auto date = JSONDecoder::tandryDefault().decode<Tandry::Date>(text);
    EXPECT_EQ(date.has_value(), seconds.has_value()) << text;
    // For refused forms both sides are empty, so there is nothing left to compare.
    if (date && seconds) {
      EXPECT_DOUBLE_EQ(date->secondsSince1970, *seconds) << text;
    }
  }
}

TEST(SharedDecoder, RefusesMissingAndMistypedMembers) {
  auto missing = JSONDecoder::tandryDefault().decode<Inner>("{}");
  ASSERT_FALSE(missing);
  // The path names the declared member, not display_name, and starts at $ for the root.
  EXPECT_EQ(missing.error().message, "the value at $.displayName is missing");
  EXPECT_FALSE(JSONDecoder::tandryDefault().decode<Inner>(R"({"display_name":3})"));
  // Numbers are not bent to fit: 1.5 is not cut to an int, and 300 is refused for an int8_t, which
  // ends at 127.
  EXPECT_FALSE(JSONDecoder::tandryDefault().decode<int>("1.5"));
  EXPECT_FALSE(JSONDecoder::tandryDefault().decode<std::int8_t>("300"));
  EXPECT_FALSE(JSONDecoder::tandryDefault().decode<Inner>(""));
}

// The order of attempts matters, because a whole number could be read as a real one too and would
// then lose its kind.
TEST(AnyCodableValue, ReadsIntegersBeforeOtherNumbers) {
  struct Case {
    const char* json;
    AnyCodableValue value;
  };
  // 9223372036854775808 is one above the largest 64-bit signed integer, so it becomes a real. As a
  // power of two it is still exact in a double.
  for (const auto& [json, value] :
       {Case{"true", AnyCodableValue::boolean(true)}, Case{"1", AnyCodableValue::integer(1)},
        Case{"1.5", AnyCodableValue::real(1.5)}, Case{"-9223372036854775808", AnyCodableValue::integer(INT64_MIN)},
        Case{"9223372036854775808", AnyCodableValue::real(9223372036854775808.0)},
        Case{R"("x")", AnyCodableValue::string("x")}, Case{"[]", AnyCodableValue::array({})},
        Case{"{}", AnyCodableValue::object({})}, Case{"null", AnyCodableValue::null()}}) {
    auto read = JSONDecoder::tandryDefault().decode<AnyCodableValue>(json);
    ASSERT_TRUE(read) << json;
    EXPECT_EQ(*read, value) << json;
  }
  // Kind is part of equality, so an integer 1 differs from a real 1.0.
  EXPECT_NE(AnyCodableValue::integer(1), AnyCodableValue::real(1.0));
  EXPECT_NE(AnyCodableValue::real(NAN), AnyCodableValue::real(NAN));
  // A key holding null is not the same as a key that is absent.
  EXPECT_NE(AnyCodableValue::object({{"a", AnyCodableValue::null()}}), AnyCodableValue::object({}));
  EXPECT_EQ(*JSONEncoder::tandryDefault().encode(AnyCodableValue::null()), "null");
}

TEST(Nullable, WritesAndReadsExplicitNull) {
  // Standing alone, an empty nullable still writes null, and reading null succeeds with nothing
  // wrapped.
  EXPECT_EQ(*JSONEncoder::tandryDefault().encode(Nullable<int>(std::nullopt)), "null");
  EXPECT_EQ(*JSONEncoder::tandryDefault().encode(Nullable<int>(5)), "5");
  auto read = JSONDecoder::tandryDefault().decode<Nullable<int>>("null");
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->wrapped());
  EXPECT_EQ(*JSONDecoder::tandryDefault().decode<Nullable<int>>("4"), Nullable<int>(4));
  EXPECT_NE(Nullable<int>(4), Nullable<int>::null());
}

}  // namespace
}  // namespace Tandro
