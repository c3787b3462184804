#include "PeakStream.hpp"

#include <algorithm>
#include <cmath>

namespace cv {

float PeakStream::centre_peak(const TruePeak& tp) const {
  // Two lanes per phase, so the products map onto vector units; the window is w[0] newest.
  const double* w = ring_ + pos_;
  const double* h = tp.taps;
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0, c0 = 0, c1 = 0;
  for (int i = 0; i < 32; i += 2) {
    a0 += h[i] * w[i];
    a1 += h[i + 1] * w[i + 1];
    b0 += h[32 + i] * w[i];
    b1 += h[32 + i + 1] * w[i + 1];
    c0 += h[64 + i] * w[i];
    c1 += h[64 + i + 1] * w[i + 1];
  }
  double peak = std::max({std::fabs(w[16]), std::fabs(a0 + a1), std::fabs(b0 + b1), std::fabs(c0 + c1)});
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
