/*
 * Checks how a spoken text is split into words and how a reading derives its pace and its most
 * repeated filler phrase from them. A reading is built from the text and a length, where 2880000
 * stands for one minute, and the expected results are listed per case.
 */
#include <gtest/gtest.h>

#include "VezuveVor/words/RehearsalReading.hpp"

namespace rehearsal_reading_tests {

using namespace VezuveVor;

namespace {

// Each word is followed by a space, the last one too. Without it the copies would run together and
// count as one word.
std::string repeated(const char* word, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += std::string(word) + " ";
  return out;
}

}  // namespace

// Words come out in lower case. Digits and punctuation separate words and are dropped, so "2024"
// leaves nothing, while both the straight and the curly apostrophe stay inside a word.
TEST(RehearsalReading, CountsWordsOfLettersAndApostrophes) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"İşte don't 2024, you’re", {"işte", "don't", "you’re"}},
      {"  you,\tknow\n", {"you", "know"}},
      {"", {}},
      {"Café!", {"café"}},
  };
  for (const Case& c : cases) EXPECT_EQ(RehearsalReading::wordsOf(c.text), c.words) << c.text;
}

TEST(RehearsalReading, FindsThePaceAndTheCrutch) {
  struct Case {
    const char* name;
    std::string said;
    std::int64_t length;
    std::int64_t words;
    // Empty when there is too little to measure: nine words in a full minute give no pace, nor do
    // 40 words in 479999 units.
    std::optional<std::int64_t> pace;
    // A phrase has to occur at least twice. On a tie, the order of speaking does not decide: "you
    // know" is said first, yet "basically" is expected.
    std::optional<std::string> crutch;
    std::int64_t count;
  };
  const Case cases[] = {
      {"150 words a minute", repeated("word", 150), 2880000, 150, 150, std::nullopt, 0},
      {"nine words", repeated("word", 9), 2880000, 9, std::nullopt, std::nullopt, 0},
      {"under ten seconds", repeated("word", 40), 479999, 40, std::nullopt, std::nullopt, 0},
      {"pace rounds halves away from zero", repeated("w", 10), 480000 * 4, 10, 15, std::nullopt, 0},
      {"a tie goes to the earlier phrase", repeated("you know basically", 3), 0, 9, std::nullopt, "basically", 3},
      {"once is no habit", "I mean it", 0, 3, std::nullopt, std::nullopt, 0},
      {"punctuation inside does not matter", "you, know. You know!", 0, 4, std::nullopt, "you know", 2},
      {"one word is not two", "youknow youknow", 0, 2, std::nullopt, std::nullopt, 0},
      {"a dotted capital I", "İşte işte", 0, 2, std::nullopt, "işte", 2},
      {"overlapping uses count", "şey şey şey", 0, 3, std::nullopt, "şey", 3},
      {"nothing said", "", 2880000, 0, std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    RehearsalReading reading(c.said, c.length);
    EXPECT_EQ(reading.words, c.words) << c.name;
    EXPECT_EQ(reading.wordsPerMinute(), c.pace) << c.name;
    EXPECT_EQ(reading.crutch, c.crutch) << c.name;
    EXPECT_EQ(reading.crutchCount, c.count) << c.name;
    EXPECT_EQ(reading.length, c.length);
  }
}

}  // namespace rehearsal_reading_tests
