/*
 * Starts detached threads that spin on integer arithmetic until the flag they share with their
 * owner reads false.
 */
#include "Burners.hpp"

#include <cstdint>
#include <cstdio>
#include <thread>

namespace Corvane {

Burners::Burners(int count) {
  for (int i = 0; i < count; ++i) {
    // The captured copy of the shared pointer keeps the flag alive for a thread that outlives the
    // Burners object.
    std::thread([running = running_] {
      if (!running->load(std::memory_order_relaxed)) return;
      std::uint64_t state = 1;
      do {
        for (int step = 0; step < 10000; ++step) state = state * 6364136223846793005ULL + 1;
      } while (running->load(std::memory_order_relaxed));
      // Read once, so the arithmetic is not thrown away.
      if (state == 0) std::printf("%llu\n", static_cast<unsigned long long>(state));
    }).detach();
    ++started_;
  }
}

}  // namespace Corvane
