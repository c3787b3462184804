#pragma once
// Which build of the Whisper engine this processor runs best. The engine is built once for each
// x86-64 level (baseline, v2, v3, v4, and v3 and v4 with the 8-bit dot products of VNNI), each a
// shared object of its own, so that one package runs on every x86-64 computer and still uses the
// widest vector instructions a processor has.
//
// CORVANE_WHISPER_LEVEL, where set, holds the engine to a level and those narrower than it in
// `widestFirst`'s order ("x86-64-v3": AVX2 at most, even on an AVX-512 processor), to compare
// one processor's levels; a name that is no level is said on stderr and not followed.
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace StudioAudio {

struct EngineLevel {
  // The levels from the widest down: each one's name, as the engine's file is named after it.
  static std::span<const char* const> widestFirst();
  // Whether this processor (and its operating system) runs code built for a level.
  static bool runsHere(const std::string& level);
  // The levels a hold to `level` (CORVANE_WHISPER_LEVEL's value; null or empty: no hold) leaves,
  // widest first, or why the value is no level.
  static std::expected<std::vector<std::string>, std::string> heldTo(const char* level);
  // The levels to try, widest first, of `levels` that `runs` accepts.
  template <class Runs>
  static std::vector<std::string> candidates(Runs runs, const std::vector<std::string>& levels) {
    std::vector<std::string> out;
    for (const std::string& level : levels)
      if (runs(level)) out.push_back(level);
    return out;
  }
  // "libcorvane-whisper-x86-64-v3.so"
  static std::string fileName(const std::string& level);
};

}  // namespace StudioAudio
