#include "EngineLevel.hpp"

namespace StudioAudio {

std::span<const char* const> EngineLevel::widestFirst() {
  static constexpr const char* levels[] = {"x86-64-v4", "x86-64-v3", "x86-64-v2", "x86-64"};
  return levels;
}

bool EngineLevel::runsHere(const std::string& level) {
  // The compiler's checks look at the operating system's saved state too (XGETBV), so a
  // processor whose system does not keep the wide registers is not offered their build.
  __builtin_cpu_init();
  const bool v2 = __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
  const bool v3 = v2 && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
                  __builtin_cpu_supports("fma") && __builtin_cpu_supports("f16c") && __builtin_cpu_supports("bmi2");
  const bool v4 = v3 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                  __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
                  __builtin_cpu_supports("avx512vl");
  if (level == "x86-64-v4") return v4;
  if (level == "x86-64-v3") return v3;
  if (level == "x86-64-v2") return v2;
  return level == "x86-64";
}

std::string EngineLevel::fileName(const std::string& level) { return "libcorvane-whisper-" + level + ".so"; }

}  // namespace StudioAudio
