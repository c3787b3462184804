/*
 * Reads the monotonic clock, which setting the wall clock doesn't move, and offers it to C++ and C
 * callers.
 */
#include "core/HostClock.hpp"

#include <ctime>

#include "cv_core.h"

namespace cv {

std::uint64_t host_now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ULL + static_cast<std::uint64_t>(ts.tv_nsec);
}

std::uint64_t host_now_rt() { return host_now(); }

double host_ticks_per_second() { return 1'000'000'000.0; }

}  // namespace cv

extern "C" uint64_t cv_host_now(void) { return cv::host_now(); }
extern "C" double cv_host_ticks_per_second(void) { return cv::host_ticks_per_second(); }
