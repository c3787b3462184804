/*
 * Checks how a speech service's JSON answer is read into a transcript. Entries become words or
 * sounds with times in frames, speakers become numbers, and the result is sorted by start. Small
 * defects in an entry are repaired or the entry is dropped, while an answer of the wrong shape is
 * refused with a message naming the place.
 */
#include <gtest/gtest.h>

#include "VezuveVor/words/TranscriptCoding.hpp"
#include "WordsPrinting.hpp"

namespace scribe_tests {

using namespace VezuveVor;
using Kind = Transcript::Word::Kind;
using Word = Transcript::Word;

namespace {

// Wraps the entries in a whole answer. On failure it records the error and returns no words, so
// the remaining rows still run.
std::vector<Word> scribed(const std::string& entries) {
  auto transcript = TranscriptCoding::scribe(R"({"language_code":"en","words":[)" + entries + "]}");
  // The message is built only when the expectation fails, so error() is not called on a transcript
  // that was read.
  EXPECT_TRUE(transcript) << entries << ": " << transcript.error().text;
  return transcript ? transcript->words : std::vector<Word>{};
}

}  // namespace

TEST(Scribe, ConvertsEntriesIntoWords) {
  struct Case {
    const char* name;
    std::string entries;
    // The last value of each word is its speaker's number. In the first row "a" gets 0 and "b"
    // gets 1, since the dropped spacing entry gives "z" no number; the word without a speaker gets
    // 0.
    std::vector<Word> expected;
  };
  // Seconds are multiplied by 48000 and rounded: 0.0000104 gives 0.4992 and so frame 0, while
  // 0.0000105 gives 0.504 and so frame 1. In the limit row the start is exactly 22906492 * 48000 =
  // 1099511616000, and the huge end stops at that same frame instead of overflowing. For sounds, a
  // run of brackets is removed at each end but inner ones stay, so "(sighs [softly])" becomes
  // "sighs [softly". A sound of brackets alone is kept with empty text, unlike an entry whose text
  // is blank from the start.
  const Case cases[] = {
      {"speakers by first appearance, spacing dropped",
       R"({"text":"Hello","start":0,"end":0.5,"type":"word","speaker_id":"a"},
          {"text":" ","start":0.5,"end":0.6,"type":"spacing","speaker_id":"z"},
          {"text":"there","start":0.6,"end":1,"type":"word","speaker_id":"b"},
          {"text":"again","start":1,"end":1.5,"type":"word"})",
       {{"Hello", 0, 24000, Kind::word, 0},
        {"there", 28800, 48000, Kind::word, 1},
        {"again", 48000, 72000, Kind::word, 0}}},
      {"rounding to the nearest frame",
       R"({"text":"a","start":1.5,"end":0.0000104,"type":"word"},
          {"text":"b","start":0.0000105,"end":0.0000105,"type":"word"})",
       {{"b", 1, 1, Kind::word, 0}, {"a", 72000, 72000, Kind::word, 0}}},
      {"negative seconds count as 0, an end before the start becomes the start",
       R"({"text":"a","start":-0.2,"end":0.1,"type":"word"},{"text":"b","start":0.7,"end":0.5,"type":"word"})",
       {{"a", 0, 4800, Kind::word, 0}, {"b", 33600, 33600, Kind::word, 0}}},
      {"times beyond the limit stop just under it",
       R"({"text":"a","start":22906492,"end":1e30,"type":"word"})",
       {{"a", 1099511616000, 1099511616000, Kind::word, 0}}},
      {"blank text and missing times are dropped, and their speakers take no number",
       R"({"text":"   ","start":0,"end":1,"type":"word","speaker_id":"ghost"},
          {"text":"x","end":1,"type":"word","speaker_id":"ghost2"},
          {"text":"y","start":null,"end":1,"type":"word"},
          {"text":" kept\n","start":0,"end":1,"type":"word","speaker_id":"real"})",
       {{"kept", 0, 48000, Kind::word, 0}}},
      {"sounds lose their brackets, other types are words",
       R"j({"text":" [laughter] ","start":0,"end":1,"type":"audio_event"},
          {"text":"()","start":1,"end":2,"type":"audio_event"},
          {"text":"(sighs [softly])","start":2,"end":3,"type":"audio_event"},
          {"text":",","start":3,"end":3,"type":"punctuation"})j",
       {{"laughter", 0, 48000, Kind::sound, 0},
        {"", 48000, 96000, Kind::sound, 0},
        {"sighs [softly", 96000, 144000, Kind::sound, 0},
        {",", 144000, 144000, Kind::word, 0}}},
      {"stable sort by start",
       R"({"text":"late","start":2,"end":3,"type":"word"},
          {"text":"first","start":1,"end":2,"type":"word"},
          {"text":"second","start":1,"end":2,"type":"word"})",
       {{"first", 48000, 96000, Kind::word, 0},
        {"second", 48000, 96000, Kind::word, 0},
        {"late", 96000, 144000, Kind::word, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(scribed(c.entries), c.expected) << c.name;
}

TEST(Scribe, TakesTheLanguageOrNone) {
  auto with = TranscriptCoding::scribe(R"({"language_code":"tur","words":[]})");
  ASSERT_TRUE(with);
  EXPECT_EQ(*with, Transcript("tur", {}));
  auto without = TranscriptCoding::scribe(R"({"words":[],"other":1})");
  ASSERT_TRUE(without);
  // A missing language reads as an empty string, and unknown keys such as "other" are ignored.
  EXPECT_EQ(*without, Transcript("", {}));
}

TEST(Scribe, ReportsAnswersThatDoNotRead) {
  struct Case {
    const char* answer;
    const char* expected;  // the start of the text
  };
  // Missing or null words have a message of their own; the other rows name the path to the bad
  // value. A start given as a string is an error, although a missing or null start only drops its
  // entry.
  const Case cases[] = {
      {R"({"language_code":"en"})", "no words"},
      {R"({"words":null})", "no words"},
      {"{", "not a Scribe answer: "},
      {"[]", "not a Scribe answer: expected an object"},
      {R"({"words":{}})", "not a Scribe answer: words: expected an array"},
      {R"({"language_code":3,"words":[]})", "not a Scribe answer: language_code: expected a string"},
      {R"({"words":[{"text":"a","start":0,"end":1}]})", "not a Scribe answer: words[0].type: missing"},
      {R"({"words":[{"type":"word","start":0,"end":1}]})", "not a Scribe answer: words[0].text: missing"},
      {R"({"words":[{"text":"a","type":"word","start":"0","end":1}]})",
       "not a Scribe answer: words[0].start: expected a number"},
      {R"({"words":[{"text":"a","type":"word","start":0,"end":1,"speaker_id":4}]})",
       "not a Scribe answer: words[0].speaker_id: expected a string"},
  };
  for (const Case& c : cases) {
    auto result = TranscriptCoding::scribe(c.answer);
    // The error may be read only once it is known that there is no transcript, so this stops the
    // test first.
    ASSERT_FALSE(result) << c.answer;
    EXPECT_EQ(result.error().kind, TranscriptError::Kind::damaged);
    EXPECT_TRUE(result.error().text.starts_with(c.expected)) << c.answer << " gave " << result.error().text;
  }
}

}  // namespace scribe_tests
