#pragma once
#include <mutex>

namespace cv {
// FFTW's planner is not thread-safe (executing plans is): every plan is made and
// destroyed under this one lock.
inline std::mutex& fftw_planner() {
  static std::mutex m;
  return m;
}
}  // namespace cv
