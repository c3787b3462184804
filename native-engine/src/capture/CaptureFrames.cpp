// The input side of a capture: levels, the rate check, gap filling and the copy into the
// ring. Runs on the input's real-time thread (or the fake input thread): no lock,
// allocation or blocking call.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "capture/CaptureCore.hpp"
#include "core/RealtimeGuard.hpp"
#include "core/MemoryOrder.hpp"

namespace cv {

bool capture_frames(cv_capture* c, const float* const* data, const std::uint32_t* step, std::uint32_t n, double x,
                    std::uint64_t h) {
  [[maybe_unused]] RealtimeScope realtime;
  const std::uint32_t sources = c->sources;
  // 1. Levels, whether or not a take runs.
  c->level_frames += n;
  for (std::uint32_t i = 0; i < sources; ++i) {
    float peak = c->level_peaks[i];
    const float* p = data[i];
    for (std::uint32_t j = 0; j < n; ++j) peak = std::max(peak, std::fabs(p[std::size_t{j} * step[i]]));
    c->level_peaks[i] = peak;
  }
  if (c->level_frames > 2399) {
    for (std::uint32_t i = 0; i < sources; ++i) {
      c->levels[i].store(c->level_peaks[i], rlx);
      c->level_peaks[i] = 0;
    }
    c->level_frames = 0;
  }
  // 2.
  if (!c->capturing.load(acq)) return false;
  // 3.
  const std::uint64_t generation = c->generation.load(acq);
  if (generation != c->seen_generation) {
    c->expected_time = -1;
    c->seen_generation = generation;
    c->cycle_rate = c->start_rate.load(rlx);
    c->last_time = -1;
    c->last_host = 0;
  }
  // 4.
  std::int64_t pos = c->ring->write.load(rlx);
  // 5. A new rate said by the input, or a clock that jumped (another program moved the
  // stream to another driver or format): the take goes on in the new format from here,
  // keeping the cycle before, and the recorder converts each stretch at its own rate.
  const double said = c->input_rate.load(acq);
  bool changed = said > 0 && said != c->cycle_rate;
  if (!changed && c->last_time >= 0 && x > c->last_time && c->last_host != 0 && h > c->last_host) {
    const double measured = (x - c->last_time) / (static_cast<double>(h - c->last_host) / c->ticks_per_second);
    const double ratio = measured / c->cycle_rate;
    changed = !(ratio > 0.96 && ratio < 1.04);
  }
  if (changed) {
    const std::uint32_t k = c->changes.load(rlx);
    c->stream_changes[k % kPendingChanges] = StreamChange{pos, said > 0 ? said : c->cycle_rate};
    c->changes.store(k + 1, rel);
    if (said > 0) c->cycle_rate = said;
    c->expected_time = -1;
  }
  // 6. This confirms the previous cycle.
  c->accepted.store(pos, rel);
  const std::int64_t drained = c->ring->read.load(acq);
  // 7. Gap.
  if (c->expected_time >= 0 && x > c->expected_time + 0.5) {
    const double gap = x - c->expected_time;
    const std::int64_t fill =
        gap >= c->cycle_rate ? static_cast<std::int64_t>(c->cycle_rate) : static_cast<std::int64_t>(gap + 0.5);
    if (pos + fill - drained > kCaptureRingFrames) {
      c->dropped.fetch_add(1, rlx);
      return false;
    }
    for (std::int64_t k = 0; k < fill; ++k) {
      float* frame = c->ring->frame(pos + k);
      std::fill(frame, frame + sources, 0.0f);
    }
    pos += fill;
    c->ring->write.store(pos, rel);
    c->expected_time = x;
  }
  // 8. Room.
  if (pos + n - drained > kCaptureRingFrames) {
    c->dropped.fetch_add(1, rlx);
    if (x >= 0 && c->expected_time < 0) c->expected_time = x;
    return false;
  }
  // 9. Copy.
  for (std::uint32_t j = 0; j < n; ++j) {
    float* frame = c->ring->frame(pos + j);
    for (std::uint32_t i = 0; i < sources; ++i) frame[i] = data[i][std::size_t{j} * step[i]];
  }
  c->ring->write.store(pos + n, rel);
  c->last_time = x;
  c->last_host = h;
  c->expected_time = x + n;
  return true;
}

}  // namespace cv
