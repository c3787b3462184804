#include "EngineLevel.hpp"
#include "cvw_whisper.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using StudioAudio::EngineLevel;

// A processor is offered the widest build it runs first, then each narrower one, never a wider.
TEST(EngineLevel, TriesTheWidestLevelTheProcessorRunsFirst) {
  struct Case {
    std::set<std::string> runs;
    std::vector<std::string> tried;
  };
  const Case cases[] = {
      {{"x86-64"}, {"libcorvane-whisper-x86-64.so"}},
      {{"x86-64", "x86-64-v2", "x86-64-v3"},
       {"libcorvane-whisper-x86-64-v3.so", "libcorvane-whisper-x86-64-v2.so", "libcorvane-whisper-x86-64.so"}},
      {{"x86-64", "x86-64-v2", "x86-64-v3", "x86-64-v4"},
       {"libcorvane-whisper-x86-64-v4.so", "libcorvane-whisper-x86-64-v3.so", "libcorvane-whisper-x86-64-v2.so",
        "libcorvane-whisper-x86-64.so"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngineLevel::candidates([&](const std::string& level) { return c.runs.contains(level); }), c.tried);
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
}
