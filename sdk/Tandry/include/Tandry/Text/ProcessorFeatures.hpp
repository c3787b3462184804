#pragma once

// What the processor offers the text scans beyond the baseline they are built for.

namespace Tandry {

#if defined(__x86_64__)
// Whether the processor runs AVX2; looked up once, as the program starts, so a scan only reads it.
inline const bool processorHasAVX2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace Tandry
