/*
 * Adds up the segments that overlap a span of the timeline into interleaved stereo. For each
 * segment it reads the overlapping source frames into one buffer, works out their gains in another
 * and adds the product to the output, so overlapping segments sum with no limit on the level. Both
 * buffers belong to the object, so one Mixer serves one caller at a time.
 */
#include "output/Mixer.hpp"

#include <algorithm>

namespace cv {

Mixer::Mixer(const cv_sources* sources, int cacheEntries)
    : reader_(sources, cacheEntries), source(new float[kMaxFrames * 2]()), gains(new float[kMaxFrames]()) {}

void Mixer::mix(const Arrangement& a, std::int64_t from, std::uint32_t frames, float* out) {
  // The two buffers hold 4096 frames; a longer request is cut to that and the rest of out stays
  // untouched.
  frames = std::min(frames, kMaxFrames);
  std::fill(out, out + std::size_t{frames} * 2, 0.0f);
  const cv_point* points = a.points.empty() ? nullptr : a.points.data();
  for (const auto& s : a.segments) {
    const std::int64_t lo = std::max(from, s.start);
    const std::int64_t hi = std::min(s.start + s.length, from + std::int64_t{frames});
    if (hi <= lo) continue;
    const std::uint32_t c = reader_.channels(s.source);
    if (c == 0) continue;
    const auto n = static_cast<std::uint32_t>(hi - lo);
    const std::int64_t offset = lo - s.start;
    float* buf = source.get();
    if (s.loop_length <= 0) {
      reader_.read(s.source, s.source_start + offset, n, buf);
    } else {
      std::uint32_t k = 0;
      // Each run stops at the loop's end: with loop length 100, phase 0, offset 90 and n 50 it
      // reads 10 frames from 90, then 40 from 0.
      while (k < n) {
        // C remainder: the sign follows the dividend, as the arrangement format defines it.
        const std::int64_t h = (offset + k + s.loop_phase) % s.loop_length;
        const auto run = static_cast<std::uint32_t>(std::min<std::int64_t>(s.loop_length - h, n - k));
        reader_.read(s.source, s.source_start + h, run, buf + std::size_t{k} * c);
        k += run;
      }
    }
    float* g = gains.get();
    if (steady_gain(s, points, offset, n))
      std::fill(g, g + n, s.gain);
    else
      for (std::uint32_t k = 0; k < n; ++k) g[k] = segment_gain(s, points, offset + k);
    float* o = out + (lo - from) * 2;
    if (c == 1) {
      for (std::uint32_t k = 0; k < n; ++k) {
        const float v = buf[k] * g[k];
        o[2 * k] += v;
        o[2 * k + 1] += v;
      }
    } else {
      for (std::uint32_t k = 0; k < n; ++k) {
        o[2 * k] += buf[2 * k] * g[k];
        o[2 * k + 1] += buf[2 * k + 1] * g[k];
      }
    }
  }
}

}  // namespace cv
