#pragma once
#include <cstdint>

namespace cv {

// The host clock is CLOCK_MONOTONIC in nanoseconds: one tick is one nanosecond.
std::uint64_t host_now();
// The same clock, for the render callback: no locks, no allocation, vDSO only.
std::uint64_t host_now_rt();
double host_ticks_per_second();

}  // namespace cv
