#include "StartupMarks.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace Corvane {

namespace {

long long nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

void StartupMarks::mark(const char* name) {
  // Read before the application object exists, so from the C environment rather than Qt's.
  static const bool on = std::getenv("CORVANE_STARTUP_MARKS") != nullptr;
  if (!on) return;
  std::fprintf(stderr, "corvane-startup-mark %s monotonic_ns=%lld thread_cpu_ns=%lld\n", name,
               nanoseconds(CLOCK_MONOTONIC), nanoseconds(CLOCK_THREAD_CPUTIME_ID));
}

}  // namespace Corvane
