#pragma once
// The build of a kernel for the processor's widest vector unit, chosen once at load: each kernel
// is built for AVX-512, AVX2 and plain x86-64 from one source, and the caller keeps the function
// this gives (a plain function pointer rather than an ifunc, which the sanitizers cannot run).

namespace cv {

#if defined(__x86_64__)
template <class Function>
Function for_this_processor(Function avx512, Function avx2, Function plain) {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return avx512;
  if (__builtin_cpu_supports("avx2")) return avx2;
  return plain;
}
#endif

}  // namespace cv
