#include "PeakStream.hpp"

#include <algorithm>
#include <cmath>

namespace cv {

float PeakStream::centre_peak(const TruePeak& tp) const {
  // The window is w[0] newest, w[16] the centre. The phase-1/2 taps are symmetric and the
  // phase-3/4 taps mirror the phase-1/4 ones (h3[i] = h1[31 - i]), so sums and differences
  // of mirrored samples halve the products.
  const double* w = ring_ + pos_;
  const double* h2 = tp.taps + 32;
  double half = 0, even = 0, odd = 0;
  for (int i = 0; i < 16; ++i) {
    const double sum = w[i] + w[31 - i];
    const double difference = w[i] - w[31 - i];
    half += h2[i] * sum;
    even += tp.even[i] * sum;
    odd += tp.odd[i] * difference;
  }
  const double quarter = even + odd, threeQuarter = even - odd;
  double peak = std::max({std::fabs(w[16]), std::fabs(quarter), std::fabs(half), std::fabs(threeQuarter)});
  return static_cast<float>(peak);
}

float PeakStream::push(const TruePeak& tp, float sample) {
  if (count_ < 16) {
    held_[count_++] = sample;
    return 0.0f;
  }
  if (count_ == 16) {
    held_[count_++] = sample;
    // Newest first the window reads x16 ... x1 x0 x1 ... x15: the time before the start
    // mirrors the first samples.
    pos_ = 0;
    for (int i = 0; i <= 16; ++i) ring_[i] = held_[16 - i];
    for (int j = 1; j <= 15; ++j) ring_[16 + j] = held_[j];
    for (int i = 0; i < 32; ++i) ring_[32 + i] = ring_[i];
    return centre_peak(tp);
  }
  pos_ = (pos_ + 31) & 31;
  ring_[pos_] = sample;
  ring_[pos_ + 32] = sample;
  return centre_peak(tp);
}

float PeakStream::finish(const TruePeak& tp) const {
  if (count_ <= 16) {
    float peak = 0;
    for (int i = 0; i < count_; ++i) peak = std::max(peak, std::fabs(held_[i]));
    return peak;
  }
  PeakStream copy = *this;
  float peak = 0;
  for (int i = 0; i < 16; ++i) peak = std::max(peak, copy.push(tp, 0.0f));
  return peak;
}

}  // namespace cv
