#pragma once
// Which build of the Whisper engine this processor runs best. The engine is built once for each
// x86-64 level (baseline, v2, v3, v4), each a shared object of its own, so that one package runs
// on every x86-64 computer and still uses the widest vector instructions a processor has.
#include <span>
#include <string>
#include <vector>

namespace StudioAudio {

struct EngineLevel {
  // The levels from the widest down: each one's name, as the engine's file is named after it.
  static std::span<const char* const> widestFirst();
  // Whether this processor (and its operating system) runs code built for a level.
  static bool runsHere(const std::string& level);
  // The engine's files to try, widest level first, of the levels that `runs` accepts.
  template <class Runs>
  static std::vector<std::string> candidates(Runs runs) {
    std::vector<std::string> files;
    for (const char* level : widestFirst())
      if (runs(std::string(level))) files.push_back(fileName(level));
    return files;
  }
  // "libcorvane-whisper-x86-64-v3.so"
  static std::string fileName(const std::string& level);
};

}  // namespace StudioAudio
