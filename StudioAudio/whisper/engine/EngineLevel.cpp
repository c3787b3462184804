#include "EngineLevel.hpp"

#include <cpuid.h>

#include <cstdlib>
#include <string_view>

namespace StudioAudio {

namespace {

// The 8-bit dot products, from the processor's own feature leaf (leaf 7): AVX-512 VNNI is bit 11
// of its ECX, AVX-VNNI bit 4 of EAX in its sub-leaf 1. The wide registers they work on are checked
// with the level below them.
bool cpuidBit(unsigned subLeaf, bool inEax, unsigned bit) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_max(0, nullptr) < 7 || !__get_cpuid_count(7, subLeaf, &eax, &ebx, &ecx, &edx)) return false;
  return (((inEax ? eax : ecx) >> bit) & 1U) != 0;
}

}  // namespace

std::span<const char* const> EngineLevel::widestFirst() {
  static constexpr const char* levels[] = {"x86-64-v4-vnni", "x86-64-v4", "x86-64-v3-vnni",
                                           "x86-64-v3",      "x86-64-v2", "x86-64"};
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
  if (level == "x86-64-v4-vnni") return v4 && cpuidBit(0, false, 11);
  if (level == "x86-64-v4") return v4;
  if (level == "x86-64-v3-vnni") return v3 && cpuidBit(1, true, 4);
  if (level == "x86-64-v3") return v3;
  if (level == "x86-64-v2") return v2;
  return level == "x86-64";
}

std::string EngineLevel::fileName(const std::string& level) { return "libcorvane-whisper-" + level + ".so"; }

std::expected<std::vector<std::string>, std::string> EngineLevel::heldTo(const char* level) {
  const auto levels = widestFirst();
  if (level == nullptr || *level == '\0') return std::vector<std::string>(levels.begin(), levels.end());
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (std::string_view(levels[i]) == level) return std::vector<std::string>(levels.begin() + std::ptrdiff_t(i), levels.end());
  std::string known;
  for (const char* each : levels) known += (known.empty() ? "" : ", ") + std::string(each);
  return std::unexpected("CORVANE_WHISPER_LEVEL is " + std::string(level) + ", which is none of " + known);
}

}  // namespace StudioAudio
