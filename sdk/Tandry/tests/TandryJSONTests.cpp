/*
 * Fixes how TandryJSON parses text and turns dates into text and back. Dates are seconds since
 * 1970, written in UTC with three decimals and read from RFC 3339 text or a bare number. Failures
 * come back as empty or error results, not as exceptions.
 */
#include "Tandry/Text/TandryJSON.hpp"

#include <gtest/gtest.h>

using namespace Tandry;

// The whole text is the document: anything after the value is refused, a NUL byte and what follows
// it too (nlohmann's reader would stop at the NUL and take "[1]\0x" as [1]); blanks may follow.
TEST(TandryJSON, ParseRefusesAnyTextAfterTheValueANulIncluded) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes; a plain literal converted to a string would end at the first
  // one.
  for (const auto& text : {"[1]\0x"s, "[1]\0"s, "{\"a\":1}\0{\"a\":2}"s, "\"a\"\0"s, "1\0"s, "[1] x"s, "[1][2]"s,
                           "\0[1]"s, "[\"a\0\"]"s})
    EXPECT_FALSE(TandryJSON::parse(text)) << testing::PrintToString(text);
  for (const auto& text : {"[1]"s, " [1] \n\t\r"s, "{\"a\":\"\\u0000\"}"s}) {
    auto parsed = TandryJSON::parse(text);
    ASSERT_TRUE(parsed) << text;
  }
  // An escaped NUL inside a string is legal and decodes to one real NUL byte.
  EXPECT_EQ(TandryJSON::parse("{\"a\":\"\\u0000\"}")->at("a").get<std::string>(), std::string(1, '\0'));
}

TEST(TandryJSON, FormatDateRoundsHalfAwayFromZeroWithCarries) {
  // Rounding happens before the split into fields, so 59.9996 becomes 60.000 and carries into the
  // minute. Half a millisecond before 1970 rounds away from zero to -0.001, hence 23:59:59.999. A
  // value far out of range stops at the end of year 9999.
  struct Case {
    double seconds;
    std::string text;
  } cases[] = {
      {0.0005, "1970-01-01T00:00:00.001Z"},        {0.0004, "1970-01-01T00:00:00.000Z"},
      {59.9996, "1970-01-01T00:01:00.000Z"},       {3599.9995, "1970-01-01T01:00:00.000Z"},
      {86399.9999, "1970-01-02T00:00:00.000Z"},    {-0.0005, "1969-12-31T23:59:59.999Z"},
      {1714554245.12, "2024-05-01T09:04:05.120Z"}, {951782400, "2000-02-29T00:00:00.000Z"},
      {1e300, "9999-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(TandryJSON::formatDate(Date{c.seconds}), c.text) << c.seconds;
}

TEST(TandryJSON, ParseDateReadsRfc3339WithAndWithoutFraction) {
  // An offset is required and is subtracted: 11:04:05+02:00 is 09:04:05 in UTC. A dot needs digits
  // after it, and 29 February must exist in that year.
  struct Case {
    std::string text;
    std::optional<double> seconds;
  } cases[] = {
      {"2024-05-01T09:04:05Z", 1714554245},
      {"2024-05-01T09:04:05.120Z", 1714554245.12},
      {"2024-05-01T11:04:05+02:00", 1714554245},
      {"2024-05-01T03:34:05.5-05:30", 1714554245.5},
      {"1970-01-01T00:00:00Z", 0},
      {"2024-05-01", std::nullopt},
      {"yesterday", std::nullopt},
      {"2024-13-01T00:00:00Z", std::nullopt},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2024-05-01T09:04:05", std::nullopt},
      {"2024-05-01T09:04:05.Z", std::nullopt},
      {"2024-05-01T09:04:05Zjunk", std::nullopt},
  };
  for (const auto& c : cases) {
    auto date = TandryJSON::parseDate(c.text);
    // Presence is compared first, so the dereference below has a value on both sides.
    ASSERT_EQ(date.has_value(), c.seconds.has_value()) << c.text;
    if (date) {
      EXPECT_NEAR(date->secondsSince1970, *c.seconds, 1e-6) << c.text;
    }
  }
}

TEST(TandryJSON, DatesDecodeFromNumbersAndText) {
  auto zero = TandryJSON::decode<Date>("0");
  ASSERT_TRUE(zero);
  EXPECT_EQ(TandryJSON::formatDate(*zero), "1970-01-01T00:00:00.000Z");
  auto soon = TandryJSON::decode<Date>("\"soon\"");
  ASSERT_FALSE(soon);
  EXPECT_EQ(soon.error().message, "not an RFC 3339 date: soon");
  // A boolean is not taken as the number 1.
  EXPECT_FALSE(TandryJSON::decode<Date>("true"));
  EXPECT_EQ(TandryJSON::encode(Date{0.0005}), "\"1970-01-01T00:00:00.001Z\"");
}
