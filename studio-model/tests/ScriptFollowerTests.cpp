#include <gtest/gtest.h>

#include "VezuveVor/words/ScriptFollower.hpp"

namespace script_follower_tests {

using namespace VezuveVor;

namespace {

std::size_t hear(ScriptFollower& follower, std::initializer_list<const char*> words) {
  std::vector<HeardWord> heard;
  for (const char* word : words) heard.push_back({word, 0});
  return follower.hear(heard);
}

const std::vector<std::string> script{
    "Welcome to the recording studio",     // 0: welcome recording studio
    "Today we explore mountain villages",  // 1: today explore mountain villages
    "and then",                            // 2: nothing telling
    "Cheese makers share their secrets",   // 3: cheese makers share secrets
};

}  // namespace

TEST(ScriptFollower, AnEmptyScriptStaysOnItsLine) {
  std::vector<std::string> none{"the and", "is it"};
  ScriptFollower follower(none, 1, "en");
  EXPECT_EQ(hear(follower, {"anything", "the"}), 1u);
  ScriptFollower empty({}, 0, "en");
  EXPECT_EQ(hear(empty, {"words"}), 0u);
}

TEST(ScriptFollower, FollowsWordsAndSmallSkips) {
  ScriptFollower follower(script, 0, "en");
  EXPECT_EQ(hear(follower, {"welcome", "to", "the"}), 0u);
  // Two words skipped: "today" is found two ahead and taken at once.
  EXPECT_EQ(hear(follower, {"today"}), 1u);
  EXPECT_EQ(hear(follower, {"explore", "mountain"}), 1u);
  // After the last telling word of line 1 the next expected word is on line 3.
  EXPECT_EQ(hear(follower, {"villages"}), 3u);
  EXPECT_EQ(hear(follower, {"cheese", "makers", "share", "secrets"}), 3u);
}

TEST(ScriptFollower, AFarMatchNeedsConfirmation) {
  {
    ScriptFollower follower(script, 0, "en");
    // "mountain" is 5 ahead; "villages" confirms it.
    EXPECT_EQ(hear(follower, {"mountain"}), 0u);
    EXPECT_EQ(hear(follower, {"villages"}), 3u);
  }
  {
    ScriptFollower follower(script, 0, "en");
    EXPECT_EQ(hear(follower, {"mountain"}), 0u);
    // Anything else forgets the far match; "welcome" is then taken where expected.
    EXPECT_EQ(hear(follower, {"welcome"}), 0u);
    EXPECT_EQ(hear(follower, {"villages"}), 0u);
    EXPECT_EQ(hear(follower, {"recording", "studio"}), 1u);
  }
}

TEST(ScriptFollower, StartsAndMovesToLinesWithTellingWords) {
  ScriptFollower follower(script, 2, "en");
  EXPECT_EQ(follower.line(), 2u);
  // Line 2 has no telling word, so "cheese" on line 3 is the next expected word.
  EXPECT_EQ(hear(follower, {"cheese"}), 3u);
  follower.move(0);
  EXPECT_EQ(follower.line(), 0u);
  EXPECT_EQ(hear(follower, {"welcome", "recorded"}), 0u);  // recorded matches recording
  EXPECT_EQ(hear(follower, {"studio"}), 1u);
}

TEST(ScriptFollower, IgnoresImmediateRepeatsAcrossCalls) {
  std::vector<std::string> lines{"alpha alpha", "bravo"};
  ScriptFollower follower(lines, 0, "en");
  EXPECT_EQ(hear(follower, {"alpha"}), 0u);
  EXPECT_EQ(hear(follower, {"alpha"}), 0u);  // the repeat is not taken as the second alpha
  EXPECT_EQ(hear(follower, {"walked"}), 0u);
  EXPECT_EQ(hear(follower, {"alpha"}), 1u);
  // After the last telling word of the last line the answer is the last line.
  EXPECT_EQ(hear(follower, {"bravo"}), 1u);
  // After the last telling word of an earlier line, with no telling words later, the following line.
  std::vector<std::string> tail{"alpha", "and the", "is it"};
  ScriptFollower ending(tail, 0, "en");
  EXPECT_EQ(hear(ending, {"alpha"}), 1u);
}

}  // namespace script_follower_tests
