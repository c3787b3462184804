#include <gtest/gtest.h>

#include "VezuveVor/words/TranscriptCoding.hpp"
#include "WordsPrinting.hpp"

namespace transcript_tests {

using namespace VezuveVor;
using Kind = Transcript::Word::Kind;

namespace {

Transcript sample() {
  return Transcript("en", {{"Hello/there", 0, 9600, Kind::word, 0},
                           {"laughter", 9600, 9600, Kind::sound, 1},
                           {"“Ünïcode”", 9600, std::int64_t{1} << 40, Kind::word, 2}});
}

}  // namespace

TEST(TranscriptCoding, WritesCompactSortedJsonWithPlainSlashes) {
  auto bytes = TranscriptCoding::encode(Transcript("tr", {{"a/b", 1, 2, Kind::sound, 3}}));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes,
            R"({"format":1,"language":"tr","words":[{"end":2,"kind":"sound","speaker":3,"start":1,"text":"a/b"}]})");
  auto empty = TranscriptCoding::encode(Transcript());
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, R"({"format":1,"language":"","words":[]})");
}

TEST(TranscriptCoding, RoundTripsExactly) {
  for (const Transcript& transcript : {Transcript(), sample()}) {
    auto bytes = TranscriptCoding::encode(transcript);
    ASSERT_TRUE(bytes);
    auto back = TranscriptCoding::decode(*bytes);
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(*back, transcript);
    EXPECT_EQ(TranscriptCoding::encode(*back), bytes);
  }
}

TEST(TranscriptCoding, RefusesTextThatIsNotUtf8) {
  auto bytes = TranscriptCoding::encode(Transcript("en", {{"\xff", 0, 1, Kind::word, 0}}));
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().kind, TranscriptError::Kind::damaged);
  EXPECT_TRUE(bytes.error().text.starts_with("not encodable: ")) << bytes.error().text;
}

TEST(TranscriptCoding, ReportsNewerAndDamagedDocuments) {
  struct Case {
    std::string document;
    TranscriptError expected;
  };
  const std::string word = R"("text":"a","kind":"word","speaker":0)";
  const Case cases[] = {
      {R"({"format":2})", TranscriptError::newer(2)},
      {R"({"format":7,"words":"nonsense"})", TranscriptError::newer(7)},
      {"not json", TranscriptError::damage("not a transcript")},
      {"[1,2]", TranscriptError::damage("not a transcript")},
      {R"({"language":"en","words":[]})", TranscriptError::damage("not a transcript")},
      {R"({"format":"1","language":"en","words":[]})", TranscriptError::damage("not a transcript")},
      {R"({"format":1.0,"language":"en","words":[]})", TranscriptError::damage("not a transcript")},
      {R"({"format":0,"language":"en","words":[]})", TranscriptError::damage("format 0")},
      {R"({"format":-3,"language":"en","words":[]})", TranscriptError::damage("format -3")},
      {R"({"format":1,"words":[]})", TranscriptError::damage("language: missing")},
      {R"({"format":1,"language":"en","words":[{"text":"a","start":0,"end":1,"kind":"word"}]})",
       TranscriptError::damage("words[0].speaker: missing")},
      {R"({"format":1,"language":"en","words":[{"text":"a","start":0,"end":1,"kind":"Word","speaker":0}]})",
       TranscriptError::damage(R"(words[0].kind: unknown case "Word")")},
      {R"({"format":1,"language":"en","words":[{"text":"a","start":0.5,"end":1,"kind":"word","speaker":0}]})",
       TranscriptError::damage("words[0].start: expected an integer")},
      {R"({"format":1,"language":"en","words":[{"text":"a","start":0,"end":9223372036854775808,"kind":"word","speaker":0}]})",
       TranscriptError::damage("words[0].end: integer out of range")},
      {(R"({"format":1,"language":"en","words":[{"start":0,"end":1099511627777,)" + word + "}]}"),
       TranscriptError::damage("word 0 at 0..<1099511627777")},
      {(R"({"format":1,"language":"en","words":[{"start":5,"end":6,)" + word + R"(},{"start":4,"end":6,)" + word +
        "}]}"),
       TranscriptError::damage("word 1 at 4..<6")},
      {R"({"format":1,"language":"en","words":[{"text":"a","start":0,"end":1,"kind":"word","speaker":-1}]})",
       TranscriptError::damage("word 0 speaker -1")},
  };
  for (const Case& c : cases) {
    auto result = TranscriptCoding::decode(c.document);
    ASSERT_FALSE(result) << c.document;
    EXPECT_EQ(result.error(), c.expected) << c.document << " gave " << result.error().text;
  }
}

TEST(TranscriptCoding, RefusesDeeplyNestedDocuments) {
  std::string deep =
      R"({"format":1,"language":"en","words":[],"x":)" + std::string(300, '[') + std::string(300, ']') + "}";
  auto result = TranscriptCoding::decode(deep);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), TranscriptError::damage("not a transcript"));
}

TEST(Transcript, ListsEveryBrokenRuleInOrder) {
  struct Case {
    std::vector<Transcript::Word> words;
    std::vector<std::string> expected;
  };
  const std::int64_t limit = std::int64_t{1} << 40;
  const Case cases[] = {
      {{}, {}},
      {{{"a", 5, 5, Kind::word, 0}, {"b", 5, limit, Kind::word, 0}}, {}},
      {{{"a", -1, 3, Kind::word, 0}}, {"word 0 at -1..<3"}},
      {{{"a", 0, limit + 1, Kind::word, 0}}, {"word 0 at 0..<1099511627777"}},
      {{{"a", 4, 3, Kind::word, -2}}, {"word 0 at 4..<3", "word 0 speaker -2"}},
      // The previous start is the previous word's own, even when that word broke a rule.
      {{{"a", 10, 2, Kind::word, 0}, {"b", 8, 9, Kind::word, 0}, {"c", 9, 9, Kind::word, 0}},
       {"word 0 at 10..<2", "word 1 at 8..<9"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Transcript("", c.words).problems(), c.expected);
  Transcript old;
  old.format = 2;
  EXPECT_EQ(old.problems(), std::vector<std::string>{"format 2"});
}

}  // namespace transcript_tests
