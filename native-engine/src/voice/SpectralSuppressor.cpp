#include "voice/SpectralSuppressor.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "measure/FftwPlanner.hpp"

namespace cv {
namespace {

constexpr float kPowerSmoothing = 0.8f;  // of the periodogram, for the floor tracker
constexpr int kSubFrames = 12;           // frames per minimum sub-window
constexpr int kSubWindows = 8;           // ≈ 1 s of history at 93.75 frames per second
constexpr float kMinimumBias = 4.5f;     // the minimum of a smoothed periodogram reads low
constexpr float kDecisionDirected = 0.98f;
constexpr float kGainFloor = 0.0316f;    // −30 dB: what is not voice is lowered, not gated
constexpr float kPriorFloor = 0.001f;

}  // namespace

SpectralSuppressor::SpectralSuppressor(int streams)
    : streams_(std::max(streams, 1)),
      input_(static_cast<std::size_t>(streams_), std::vector<float>(kSize, 0.0f)),
      overlap_(static_cast<std::size_t>(streams_), std::vector<float>(kSize, 0.0f)),
      ready_(static_cast<std::size_t>(streams_), std::vector<float>(kHop, 0.0f)),
      window_(kSize),
      smoothed_(kBins, 0.0f),
      noise_(kBins, 0.0f),
      minimum_(kBins, 0.0f),
      gain_(kBins, 1.0f),
      previousGamma_(kBins, 1.0f),
      windowMinima_(kSubWindows, std::vector<float>(kBins, 0.0f)) {
  for (int i = 0; i < kSize; ++i)
    window_[i] = static_cast<float>(std::sqrt(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kSize)));
  time_ = fftwf_alloc_real(kSize);
  spectrum_ = reinterpret_cast<float*>(fftwf_alloc_complex(kBins));
  std::lock_guard lock(fftw_planner());
  forward_ = fftwf_plan_dft_r2c_1d(kSize, time_, reinterpret_cast<fftwf_complex*>(spectrum_), FFTW_ESTIMATE);
  inverse_ = fftwf_plan_dft_c2r_1d(kSize, reinterpret_cast<fftwf_complex*>(spectrum_), time_, FFTW_ESTIMATE);
}

SpectralSuppressor::~SpectralSuppressor() {
  {
    std::lock_guard lock(fftw_planner());
    fftwf_destroy_plan(static_cast<fftwf_plan>(forward_));
    fftwf_destroy_plan(static_cast<fftwf_plan>(inverse_));
  }
  fftwf_free(time_);
  fftwf_free(spectrum_);
}

void SpectralSuppressor::gains(const float* spectrum) {
  const bool first = frameCount_ == 0;
  for (int k = 0; k < kBins; ++k) {
    const float re = spectrum[2 * k], im = spectrum[2 * k + 1];
    const float power = re * re + im * im;
    smoothed_[k] = first ? power : kPowerSmoothing * smoothed_[k] + (1.0f - kPowerSmoothing) * power;
    // Minimum statistics: the smallest smoothed power over the last second or so.
    if (first || subFrame_ == 0) minimum_[k] = smoothed_[k];
    minimum_[k] = std::min(minimum_[k], smoothed_[k]);
    float floor = minimum_[k];
    const int windows = std::min(subWindow_, kSubWindows);
    for (int w = 0; w < windows; ++w) floor = std::min(floor, windowMinima_[static_cast<std::size_t>(w)][k]);
    noise_[k] = std::max(kMinimumBias * floor, 1e-20f);

    const float gamma = power / noise_[k];
    const float prior = kDecisionDirected * gain_[k] * gain_[k] * previousGamma_[k] +
                        (1.0f - kDecisionDirected) * std::max(gamma - 1.0f, 0.0f);
    const float xi = std::max(prior, kPriorFloor);
    gain_[k] = std::max(xi / (1.0f + xi), kGainFloor);
    previousGamma_[k] = gamma;
  }
  if (++subFrame_ == kSubFrames) {
    windowMinima_[static_cast<std::size_t>(subWindow_ % kSubWindows)] = minimum_;
    ++subWindow_;
    subFrame_ = 0;
  }
  ++frameCount_;
}

void SpectralSuppressor::frame() {
  const float scale = 0.5f / static_cast<float>(kSize);  // windows overlap-add to 2; FFTW does not normalise
  for (int s = 0; s < streams_; ++s) {
    auto& in = input_[static_cast<std::size_t>(s)];
    for (int i = 0; i < kSize; ++i) time_[i] = in[static_cast<std::size_t>(i)] * window_[static_cast<std::size_t>(i)];
    fftwf_execute(static_cast<fftwf_plan>(forward_));
    if (s == 0) gains(spectrum_);
    for (int k = 0; k < kBins; ++k) {
      spectrum_[2 * k] *= gain_[static_cast<std::size_t>(k)];
      spectrum_[2 * k + 1] *= gain_[static_cast<std::size_t>(k)];
    }
    fftwf_execute(static_cast<fftwf_plan>(inverse_));
    auto& acc = overlap_[static_cast<std::size_t>(s)];
    for (int i = 0; i < kSize; ++i) acc[static_cast<std::size_t>(i)] += time_[i] * window_[static_cast<std::size_t>(i)] * scale;
    auto& ready = ready_[static_cast<std::size_t>(s)];
    ready.insert(ready.end(), acc.begin(), acc.begin() + kHop);
    std::copy(acc.begin() + kHop, acc.end(), acc.begin());
    std::fill(acc.end() - kHop, acc.end(), 0.0f);
    std::copy(in.begin() + kHop, in.end(), in.begin());
  }
}

void SpectralSuppressor::process(const float* const* in, float* const* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    // Take input up to the next frame boundary.
    const std::size_t take = std::min<std::size_t>(n - done, static_cast<std::size_t>(kSize - fill_));
    for (int s = 0; s < streams_; ++s)
      std::copy(in[s] + done, in[s] + done + take, input_[static_cast<std::size_t>(s)].begin() + fill_);
    // Hand out finished samples for the same span (kHop of them were ready from the start).
    for (int s = 0; s < streams_; ++s) {
      auto& ready = ready_[static_cast<std::size_t>(s)];
      std::copy(ready.begin() + static_cast<std::ptrdiff_t>(readyStart_),
                ready.begin() + static_cast<std::ptrdiff_t>(readyStart_ + take), out[s] + done);
    }
    readyStart_ += take;
    fill_ += static_cast<int>(take);
    done += take;
    if (fill_ == kSize) {
      for (auto& ready : ready_) ready.erase(ready.begin(), ready.begin() + static_cast<std::ptrdiff_t>(readyStart_));
      readyStart_ = 0;
      frame();
      fill_ = kSize - kHop;
    }
  }
}

}  // namespace cv
