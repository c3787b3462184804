/*
 * Checks that decodedUTF8 replaces ill-formed bytes and leaves the rest alone, and that isUTF8 and
 * isASCII agree with it on what is well formed or plain.
 */
#include "Tandry/Text/UTF8.hpp"

#include <gtest/gtest.h>

using Tandry::decodedUTF8;

TEST(UTF8, IllFormedSequencesBecomeReplacementCharacters) {
  // U+FFFD, the replacement character, in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  // Some literals are split because a hex escape swallows any hex digits after it, such as the b
  // after \xFE. A valid start cut short gives one replacement, but A0 cannot follow ED, so those
  // three bytes are replaced one by one.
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
      // Past the first eight-byte words: runs of ASCII around ill-formed and well-formed bytes.
      {"0123456789abcdef\xFF"
       "0123456789",
       "0123456789abcdef" + r + "0123456789"},
      {"01234567\xC3\xA9"
       "89abcdef01234567\xE2\x82",
       "01234567\xC3\xA9"
       "89abcdef01234567" +
           r},
      {std::string(1000, 'a') + "\n", std::string(1000, 'a') + "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodedUTF8(c.bytes), c.text);
    // Well-formed exactly when nothing was replaced.
    EXPECT_EQ(Tandry::isUTF8(c.bytes), c.bytes == c.text) << c.bytes;
  }
}

TEST(UTF8, ANonASCIIByteIsFoundWhereverItStands) {
  const std::string r = "\xEF\xBF\xBD";
  // Covers each position from 0 to 199, so a byte is found wherever it falls within a word.
  for (std::size_t at = 0; at < 200; ++at) {
    std::string ascii(200, 'a');
    EXPECT_TRUE(Tandry::isASCII(ascii.substr(0, at))) << at;
    std::string accented = ascii;
    // At 199 only one character is left to replace, so the text grows to 201 bytes and ends in the
    // accented letter.
    accented.replace(at, 2, "\xC3\xA9");
    EXPECT_FALSE(Tandry::isASCII(accented)) << at;
    EXPECT_EQ(decodedUTF8(accented), accented) << at;
    std::string broken = ascii;
    broken[at] = '\xFF';
    EXPECT_FALSE(Tandry::isASCII(broken)) << at;
    EXPECT_EQ(decodedUTF8(broken), ascii.substr(0, at) + r + ascii.substr(at + 1)) << at;
  }
}
