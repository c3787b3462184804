/*
 * Runs a table of byte strings through decodedUTF8 and compares each result with its expected
 * text.
 */
#include "Tandry/UTF8.hpp"

#include <gtest/gtest.h>

using Tandry::decodedUTF8;

TEST(UTF8, IllFormedSequencesBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  // U+FFFD in UTF-8. Below, "b" and "A" are separate literals because a hex escape would take them
  // as further digits.
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"plain\n", "plain\n"},
      {"a\xFF\xFE"
       "b",
       "a" + r + r + "b"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xE2\x82", r},  // cut short: one replacement
      {"\xE2\x82"
       "A",
       r + "A"},
      {"\xED\xA0\x80", r + r + r},  // a surrogate is no character
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC0\xAF", r + r},  // over-long
      {"\x80", r},
  };
  for (const auto& c : cases) EXPECT_EQ(decodedUTF8(c.bytes), c.text);
}
