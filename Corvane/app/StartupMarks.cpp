#include "StartupMarks.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace Corvane {

namespace {

long long nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// How long this thread has waited, ready to run, for a processor (the kernel's scheduler
// statistics); 0 where they cannot be read.
long long waitedForProcessor() {
  long long ran = 0;
  long long waited = 0;
  if (FILE* file = std::fopen("/proc/thread-self/schedstat", "r")) {
    if (std::fscanf(file, "%lld %lld", &ran, &waited) != 2) waited = 0;
    std::fclose(file);
  }
  return waited;
}

}  // namespace

void StartupMarks::mark(const char* name) {
  // Read before the application object exists, so from the C environment rather than Qt's.
  static const bool on = std::getenv("CORVANE_STARTUP_MARKS") != nullptr;
  if (!on) return;
  std::fprintf(stderr, "corvane-startup-mark %s monotonic_ns=%lld thread_cpu_ns=%lld waiting_ns=%lld thread=%d\n",
               name, nanoseconds(CLOCK_MONOTONIC), nanoseconds(CLOCK_THREAD_CPUTIME_ID), waitedForProcessor(),
               static_cast<int>(gettid()));
}

}  // namespace Corvane
