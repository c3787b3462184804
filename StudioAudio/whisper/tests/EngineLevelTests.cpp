#include "EngineLevel.hpp"
#include "cvw_whisper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

using StudioAudio::EngineLevel;

// A processor is offered the widest build it runs first, then each narrower one, never a wider;
// a hold to a level leaves that level and those after it.
TEST(EngineLevel, TriesTheWidestLevelTheProcessorRunsFirst) {
  struct Case {
    std::set<std::string> runs;
    const char* hold;
    std::vector<std::string> tried;
  };
  const Case cases[] = {
      {{"x86-64"}, nullptr, {"x86-64"}},
      {{"x86-64", "x86-64-v2", "x86-64-v3"}, "", {"x86-64-v3", "x86-64-v2", "x86-64"}},
      {{"x86-64", "x86-64-v2", "x86-64-v3", "x86-64-v3-vnni"}, nullptr, {"x86-64-v3-vnni", "x86-64-v3", "x86-64-v2", "x86-64"}},
      {{"x86-64", "x86-64-v2", "x86-64-v3", "x86-64-v3-vnni", "x86-64-v4", "x86-64-v4-vnni"}, nullptr,
       {"x86-64-v4-vnni", "x86-64-v4", "x86-64-v3-vnni", "x86-64-v3", "x86-64-v2", "x86-64"}},
      {{"x86-64", "x86-64-v2", "x86-64-v3", "x86-64-v3-vnni", "x86-64-v4", "x86-64-v4-vnni"}, "x86-64-v3",
       {"x86-64-v3", "x86-64-v2", "x86-64"}},
      {{"x86-64", "x86-64-v2", "x86-64-v3", "x86-64-v4"}, "x86-64-v4-vnni", {"x86-64-v4", "x86-64-v3", "x86-64-v2", "x86-64"}},
  };
  for (const Case& c : cases) {
    const auto levels = EngineLevel::heldTo(c.hold);
    ASSERT_TRUE(levels) << c.hold;
    EXPECT_EQ(EngineLevel::candidates([&](const std::string& level) { return c.runs.contains(level); }, *levels), c.tried);
  }
}

// A hold that names no level says which names there are.
TEST(EngineLevel, AHoldToNoLevelIsRefusedWithTheLevelsNamed) {
  const auto levels = EngineLevel::heldTo("avx2");
  ASSERT_FALSE(levels);
  EXPECT_NE(levels.error().find("avx2"), std::string::npos);
  EXPECT_NE(levels.error().find("x86-64-v3"), std::string::npos);
}

// Every x86-64 processor runs the baseline; a level runs only where every narrower one does.
TEST(EngineLevel, LevelsRunHereNarrowestFirst) {
  EXPECT_TRUE(EngineLevel::runsHere("x86-64"));
  bool wider = false;
  for (const char* level : EngineLevel::widestFirst()) {
    if (wider) { EXPECT_TRUE(EngineLevel::runsHere(level)) << level; }
    wider = wider || EngineLevel::runsHere(level);
  }
  EXPECT_FALSE(EngineLevel::runsHere("x86-64-v9"));
}

// The build made for this processor is found through the program's library path and answers.
TEST(EngineLevel, TheBuiltEngineLoads) {
  EXPECT_STREQ(cvw_version(), "whisper.cpp 1.8.3");
  EXPECT_TRUE(cvw_language_known("de"));
  EXPECT_STREQ(cvw_status_text(CVW_CANCELLED), "cancelled");
  // The widest level this processor runs, where the engine was built for this processor.
  const auto built = EngineLevel::candidates(EngineLevel::runsHere, *EngineLevel::heldTo(nullptr));
  ASSERT_FALSE(built.empty());
  if (std::getenv("CORVANE_WHISPER_LEVEL") == nullptr) {
    EXPECT_EQ(cvw_engine_level(), built.front());
  }
}
