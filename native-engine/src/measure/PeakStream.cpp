#include "PeakStream.hpp"

#include "VectorLevel.hpp"

#include <algorithm>
#include <cmath>

namespace cv {
namespace {

constexpr int kLanes = 16;

// The true peaks of `frames` samples at line[31 ...], line[0 .. 30] being the 31 samples before
// them. Each value is the largest magnitude of the sample and of the stream interpolated at a
// quarter, a half and three quarters of a sample before it, over the window of 32 samples with
// the sample at its centre (16 newer, 15 older). The phase-1/2 taps are symmetric and the
// phase-3/4 taps mirror the phase-1/4 ones (h3[i] = h1[31 - i]), so sums and differences of
// mirrored samples halve the products. Lanes of neighbouring samples are computed side by side,
// each with the same operations in the same order, so any vector width gives the same values.
// The sums are in single precision, as the samples are: their rounding stays below 1e-6 of full
// scale, a thousandth of the 0.1 dB a true peak is read to, and sixteen lanes fill a wide vector.
// `line` holds at least 31 + frames rounded up to a whole number of lanes.
[[gnu::always_inline]] inline void group_in_lanes(const TruePeak& tp, const float* line, std::uint32_t j0,
                                                  float* peak) {
  const float* h2 = tp.halfTaps;
  float half[kLanes] = {}, even[kLanes] = {}, odd[kLanes] = {};
  for (int i = 0; i < 16; ++i) {
    // w[i] of output j is line[31 + j - i]; w[31 - i] is line[j + i].
    const float* newer = line + 31 + j0 - i;
    const float* older = line + j0 + i;
    const float ch = h2[i], ce = tp.even[i], co = tp.odd[i];
    for (int l = 0; l < kLanes; ++l) {
      const float sum = newer[l] + older[l];
      const float difference = newer[l] - older[l];
      half[l] += ch * sum;
      even[l] += ce * sum;
      odd[l] += co * difference;
    }
  }
  for (int l = 0; l < kLanes; ++l) {
    const float quarter = even[l] + odd[l], threeQuarter = even[l] - odd[l];
    // As std::max over {centre, quarter, half, three quarters}: the first of the largest.
    float p = std::fabs(line[15 + j0 + l]);
    const float q = std::fabs(quarter), h = std::fabs(half[l]), t = std::fabs(threeQuarter);
    p = p < q ? q : p;
    p = p < h ? h : p;
    p = p < t ? t : p;
    peak[l] = p;
  }
}

[[gnu::always_inline]] inline void peaks_in_lanes(const TruePeak& tp, const float* line, std::uint32_t frames,
                                                  float* out) {
  for (std::uint32_t j0 = 0; j0 < frames; j0 += kLanes) {
    float peak[kLanes];
    group_in_lanes(tp, line, j0, peak);
    const std::uint32_t n = std::min<std::uint32_t>(kLanes, frames - j0);
    for (std::uint32_t l = 0; l < n; ++l) out[j0 + l] = peak[l];
  }
}

// The largest of the values peaks_in_lanes gives, or `atLeast` when none is larger. A group's
// values are at most its window's largest magnitude times the largest sum of the taps'
// magnitudes (and their rounding far less than the margin taken): a group that cannot pass
// `atLeast` is not computed, which leaves the largest value as it is. A group's window is three
// blocks of 16 samples, each block the window of three groups, so each block's largest
// magnitude is found once. `line` holds one more sample than peaks_in_lanes needs (the window of
// a group is 15 + 16 + 16 samples); `frames` is at most a step of the stream.
[[gnu::always_inline]] inline float largest_in_lanes(const TruePeak& tp, const float* line, std::uint32_t frames,
                                                     float atLeast) {
  const std::uint32_t groups = (frames + kLanes - 1) / kLanes;
  float block[PeakStream::kChunk / kLanes + 3];
  for (std::uint32_t b = 0; b < groups + 2; ++b) {
    float magnitudes[kLanes];
    for (int l = 0; l < kLanes; ++l) magnitudes[l] = std::fabs(line[b * kLanes + l]);
    for (int width = kLanes / 2; width > 0; width /= 2)
      for (int l = 0; l < width; ++l)
        magnitudes[l] = magnitudes[l + width] > magnitudes[l] ? magnitudes[l + width] : magnitudes[l];
    block[b] = magnitudes[0];
  }
  for (std::uint32_t g = 0; g < groups; ++g) {
    const float largest = std::max({block[g], block[g + 1], block[g + 2]});
    if (largest * tp.boundGain <= atLeast) continue;
    const std::uint32_t j0 = g * kLanes;
    float peak[kLanes];
    group_in_lanes(tp, line, j0, peak);
    const std::uint32_t n = std::min<std::uint32_t>(kLanes, frames - j0);
    for (std::uint32_t l = 0; l < n; ++l) atLeast = peak[l] > atLeast ? peak[l] : atLeast;
  }
  return atLeast;
}

// The same loop built for wider vector units, chosen once by what the processor has. Products
// and sums stay separate instructions (no fused multiply-add), so every build gives the same values.
using PeaksFunction = void (*)(const TruePeak&, const float*, std::uint32_t, float*);

#if defined(__x86_64__)
[[gnu::target("avx512f"), gnu::optimize("fp-contract=off")]] void peaks_avx512(const TruePeak& tp, const float* line,
                                                                               std::uint32_t frames, float* out) {
  peaks_in_lanes(tp, line, frames, out);
}

[[gnu::target("avx2"), gnu::optimize("fp-contract=off")]] void peaks_avx2(const TruePeak& tp, const float* line,
                                                                          std::uint32_t frames, float* out) {
  peaks_in_lanes(tp, line, frames, out);
}

#endif

[[gnu::optimize("fp-contract=off")]] void peaks_plain(const TruePeak& tp, const float* line, std::uint32_t frames,
                                                      float* out) {
  peaks_in_lanes(tp, line, frames, out);
}

using LargestFunction = float (*)(const TruePeak&, const float*, std::uint32_t, float);

#if defined(__x86_64__)
[[gnu::target("avx512f"), gnu::optimize("fp-contract=off")]] float largest_avx512(const TruePeak& tp,
                                                                                  const float* line,
                                                                                  std::uint32_t frames, float atLeast) {
  return largest_in_lanes(tp, line, frames, atLeast);
}

[[gnu::target("avx2"), gnu::optimize("fp-contract=off")]] float largest_avx2(const TruePeak& tp, const float* line,
                                                                             std::uint32_t frames, float atLeast) {
  return largest_in_lanes(tp, line, frames, atLeast);
}
#endif

[[gnu::optimize("fp-contract=off")]] float largest_plain(const TruePeak& tp, const float* line, std::uint32_t frames,
                                                         float atLeast) {
  return largest_in_lanes(tp, line, frames, atLeast);
}

#if defined(__x86_64__)
const LargestFunction largest_of = for_this_processor(largest_avx512, largest_avx2, largest_plain);
#else
const LargestFunction largest_of = largest_plain;
#endif

#if defined(__x86_64__)
const PeaksFunction peaks_of = for_this_processor(peaks_avx512, peaks_avx2, peaks_plain);
#else
const PeaksFunction peaks_of = peaks_plain;
#endif

}  // namespace

std::uint32_t PeakStream::warmUp(const float* samples, std::size_t stride, std::uint32_t frames) {
  std::uint32_t k = 0;
  while (k < frames && count_ < 16) held_[count_++] = samples[k++ * stride];
  if (count_ == 16 && k < frames) {
    for (int i = 0; i < 15; ++i) history_[i] = held_[15 - i];
    history_[15] = held_[0];
    for (int j = 1; j <= 15; ++j) history_[15 + j] = held_[j];
    count_ = 17;
  }
  return k;
}

template <class Each>
void PeakStream::eachLine(const float* samples, std::size_t stride, std::uint32_t k, std::uint32_t frames, Each each) {
  float line[31 + kChunk + kLanes + 1];
  while (k < frames) {
    const std::uint32_t n = std::min(kChunk, frames - k);
    std::copy(history_, history_ + 31, line);
    for (std::uint32_t j = 0; j < n; ++j) line[31 + j] = samples[(k + j) * stride];
    std::fill(line + 31 + n, line + 31 + n + kLanes + 1, 0.0f);
    each(line, k, n);
    std::copy(line + n, line + n + 31, history_);
    k += n;
  }
}

void PeakStream::push(const TruePeak& tp, const float* samples, std::size_t stride, std::uint32_t frames,
                      float* peaks) {
  const std::uint32_t k = warmUp(samples, stride, frames);
  std::fill(peaks, peaks + k, 0.0f);
  eachLine(samples, stride, k, frames,
           [&](const float* line, std::uint32_t at, std::uint32_t n) { peaks_of(tp, line, n, peaks + at); });
}

float PeakStream::pushLargest(const TruePeak& tp, const float* samples, std::size_t stride, std::uint32_t frames,
                              float atLeast) {
  eachLine(samples, stride, warmUp(samples, stride, frames), frames,
           [&](const float* line, std::uint32_t, std::uint32_t n) { atLeast = largest_of(tp, line, n, atLeast); });
  return atLeast;
}

float PeakStream::push(const TruePeak& tp, float sample) {
  float peak = 0.0f;
  push(tp, &sample, 1, 1, &peak);
  return peak;
}

float PeakStream::finish(const TruePeak& tp) const {
  if (count_ <= 16) {
    float peak = 0;
    for (int i = 0; i < count_; ++i) peak = std::max(peak, std::fabs(held_[i]));
    return peak;
  }
  PeakStream copy = *this;
  const float zeros[16] = {};
  float tail[16];
  copy.push(tp, zeros, 1, 16, tail);
  float peak = 0;
  for (float value : tail) peak = std::max(peak, value);
  return peak;
}

}  // namespace cv
