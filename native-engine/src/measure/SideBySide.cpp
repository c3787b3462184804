/*
 * Shares out indices through one atomic counter, so a slow job holds up only its own thread. The
 * calling thread works as worker 0 beside the helpers. The first failure is kept under a mutex and
 * rethrown after the helpers have joined.
 */
#include "measure/SideBySide.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/ThreadName.hpp"

namespace cv {

std::size_t usable_threads(std::size_t limit) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::size_t usable = 1;
  // If the affinity cannot be read, the count stays at one.
  if (sched_getaffinity(0, sizeof set, &set) == 0) usable = static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
  return std::clamp<std::size_t>(usable, 1, std::max<std::size_t>(limit, 1));
}

void side_by_side(std::size_t count, std::size_t workers, const std::function<void(std::size_t, std::size_t)>& job) {
  // More workers than jobs would have nothing to take.
  workers = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1));
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failing;
  auto run = [&](std::size_t worker) {
    try {
      for (std::size_t i = next++; i < count; i = next++) job(i, worker);
    } catch (...) {
      std::lock_guard held(failing);
      if (!failure) failure = std::current_exception();
      next = count;  // the others stop after their current job
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(workers - 1);
  try {
    for (std::size_t w = 1; w < workers; ++w)
      helpers.emplace_back([&run, w] {
        name_thread("Corvane worker");
        run(w);
      });
  } catch (...) {
    // No thread to be had: the ones started and this one do the work.
  }
  run(0);
  // The helpers use this call's locals by reference, so they must end before it returns or throws.
  for (auto& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace cv
