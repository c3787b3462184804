// The fake capture's input thread, its test signal and its hooks.
#include <pthread.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/CaptureCore.hpp"
#include "cv_fakes.h"
#include "core/ThreadName.hpp"

namespace cv {

namespace {

// Shared by every capture; made before main runs.
std::mutex fake_hold_mutex;
std::condition_variable fake_hold_released;
// Counts releases rather than flagging them, so a release that comes before anyone waits still
// counts. Guarded by fake_hold_mutex.
std::int64_t fake_releases = 0;

std::uint64_t steady_ns() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

// Sleeps one cycle, fills the buffer, then hands it to capture_frames with a sample time and a
// host time, until fake_stop is seen.
void fake_loop(cv_capture* c) {
  name_thread("Corvane fake input");
  const std::uint32_t cycle = c->fake_cycle;
  const std::uint32_t sources = c->sources;
  std::vector<float> buffer(std::size_t{cycle} * sources);
  const float* data[kMaxSources];
  std::uint32_t step[kMaxSources];
  for (std::uint32_t k = 0; k < sources; ++k) {
    // The buffer is interleaved: source k starts at sample k and steps by the number of sources.
    data[k] = buffer.data() + k;
    step[k] = sources;
  }
  double m = c->fake_rate.load();
  // The clocks resume from the capture's origin, with x rounded down to a whole cycle. At 48000
  // with cycles of 512, 0.1 s gives 4800 / 512 = 9.375, so x starts at 9 * 512 = 4608.
  const double elapsed = static_cast<double>(steady_ns() - c->fake_origin_steady_ns) / 1e9;
  double t = static_cast<double>(c->fake_origin_host) + elapsed * c->ticks_per_second;
  double x = std::floor(elapsed * m / cycle) * cycle;
  auto deadline = std::chrono::steady_clock::now();
  for (;;) {
    // Added to the previous deadline, not to the time of waking, so late wakes do not add up.
    deadline += std::chrono::nanoseconds(static_cast<std::int64_t>(static_cast<double>(cycle) / m * 1e9));
    std::this_thread::sleep_until(deadline);
    if (c->fake_stop.load()) return;
    const double e = c->fake_rate.load();
    const std::int64_t d = c->fake_produced.load();
    // Keeps only the first change, as the count of stored frames at which it came.
    if (e != m && c->fake_rate_changed_at.load() < 0) c->fake_rate_changed_at.store(d);
    if (c->fake_feed != nullptr) {
      c->fake_feed(c->fake_feed_context, buffer.data(), cycle, sources, d);
    } else {
      for (std::uint32_t j = 0; j < cycle; ++j)
        for (std::uint32_t k = 0; k < sources; ++k)
          buffer[std::size_t{j} * sources + k] = cv_fake_source_signal(k, d + j);
    }
    // Uses the old rate m, since the cycle just slept lasted that long. Host time and x then
    // advance in step, and a new rate reaches capture_frames through input_rate.
    t += c->ticks_per_second * cycle / m;
    c->input_rate.store(e);
    // The signal moves on only when the cycle was stored, while x moves on regardless. A refused
    // cycle during a take thus shows as a gap in x, not in the signal.
    if (capture_frames(c, data, step, cycle, x, static_cast<std::uint64_t>(t))) c->fake_produced.store(d + cycle);
    x += cycle;
    if (c->fake_stop.load()) return;
    m = e;
  }
}

// Returns at once when no hold is set, as fake_hold_until is then 0.
bool fake_wait_for_release(cv_capture* c) {
  std::unique_lock lock(fake_hold_mutex);
  return fake_hold_released.wait_for(lock, std::chrono::milliseconds(c->stop_wait_limit_ms),
                                     [&] { return fake_releases >= c->fake_hold_until; });
}

}  // namespace cv

extern "C" float cv_fake_source_signal(uint32_t source, int64_t frame) {
  try {
    // For frames from 0 up, v runs over 0 to 20010, so samples lie between -0.3 and about 0.311,
    // and the pattern repeats after 20011 frames. Source 1 at frame 0 equals source 0 at frame
    // 4801.
    const std::int64_t v = ((frame + 4801 * std::int64_t{source}) * 7919) % 20011;
    return static_cast<float>(static_cast<double>(v) * (1.0 / 32768.0) - 0.3);
  } catch (...) {
    return 0;
  }
}

extern "C" float cv_fake_signal(int64_t frame) { return cv_fake_source_signal(0, frame); }

extern "C" int64_t cv_capture_fake_produced(const cv_capture* c) { return c != nullptr ? c->fake_produced.load() : 0; }

extern "C" void cv_capture_fake_set_rate(cv_capture* c, uint32_t rate) {
  try {
    if (c != nullptr) c->fake_rate.store(rate);
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" int64_t cv_capture_fake_rate_changed_at(const cv_capture* c) {
  try {
    return c != nullptr ? c->fake_rate_changed_at.load() : -1;
  } catch (...) {
    return -1;
  }
}

extern "C" void cv_capture_fake_lose_device(cv_capture* c) {
  try {
    if (c != nullptr) c->device_lost.store(true);
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_capture_fake_feed(cv_capture* c, cv_capture_fake_feed_fn feed, void* context) {
  if (c == nullptr) return;
  c->fake_feed = feed;
  c->fake_feed_context = context;
}

extern "C" void cv_capture_fake_hold_stop(cv_capture* c) {
  try {
    if (c == nullptr) return;
    std::lock_guard lock(cv::fake_hold_mutex);
    // Asks for one release more than so far: after 2 releases, the stop waits for the third.
    c->fake_hold_until = cv::fake_releases + 1;
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

extern "C" void cv_capture_fake_release_stops(void) {
  try {
    {
      std::lock_guard lock(cv::fake_hold_mutex);
      // One release frees the holds set before it on every capture, since the count is shared.
      cv::fake_releases += 1;
    }
    cv::fake_hold_released.notify_all();
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

namespace cv {
// Gives other files the same clock that fake_loop measures its elapsed time on.
std::uint64_t fake_steady_now_ns() { return steady_ns(); }
}  // namespace cv
