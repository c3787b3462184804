#include "voice/SpectralSuppressor.hpp"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

#include "measure/FftwPlanner.hpp"

namespace cv {
namespace {

// Noise tracking by speech-presence probability (a bin's power under the current noise
// estimate against speech at kPresentSnr): where speech is likely present the estimate
// keeps its value, elsewhere it moves towards the bin's power.
// Smoothing constants are per frame, at 93.75 frames per second.
const float kPresentSnr = std::pow(10.0f, 1.5f);
constexpr float kTrackerSmoothing = 0.95f;
constexpr float kPresenceSmoothing = 0.9f;
constexpr float kStuck = 0.99f;  // a bin held as speech this long is let go a little
// Minimum statistics bound the estimate from above, so that it cannot settle on a voice
// that speaks for long without a pause.
constexpr float kPowerSmoothing = 0.85f;
constexpr int kSubFrames = 24;  // frames per sub-window of the minimum
constexpr int kSubWindows = 8;  // ≈ 2 s of history
constexpr float kCeiling = 2.5f;
// The gain reads the estimate smoothed across frequency (a triangle of this half-width in
// bins): the noise's spectrum is smooth, its estimate per bin is not.
constexpr int kSpread = 3;  // the weights 1 2 3 4 3 2 1 below
// The gain: an a-priori SNR from the decision-directed rule and from cepstro-temporal
// smoothing together, refined by a second step on this frame's own gain and by harmonic
// regeneration, the log-spectral-amplitude estimator, and a blend towards the floor by the
// probability that speech is present.
constexpr float kDecisionDirected = 0.92f;
const float kPriorFloor = std::pow(10.0f, -2.5f);
const float kGainFloor = std::pow(10.0f, -1.5f);  // −30 dB: what is not voice is lowered, not gated
constexpr float kCleanedShare = 0.5f;             // of the cleaned frame beside the regenerated one
// Cepstro-temporal smoothing: the log of the speech power's excess over the noise (at least
// kExcessFloor of the noise) in the cepstrum, smoothed over time per quefrency: lightly for
// the envelope (below kEnvelope) and at the voice's pitch (a peak between 70 and 400 Hz
// above kVoicedPeak), heavily elsewhere, where the cepstrum is mostly the noise's
// fluctuation; each quefrency's smoothing moves towards its target by kTargetSmoothing.
const float kExcessFloor = std::pow(10.0f, -1.2f);
constexpr int kEnvelope = 12;
constexpr int kShortestPeriod = 120, kLongestPeriod = 685;  // 400 and 70 Hz, in samples
constexpr float kVoicedPeak = 0.2f;
constexpr int kPitchWidth = 2;
constexpr float kEnvelopeSmoothing = 0.5f, kPitchSmoothing = 0.2f, kDetailSmoothing = 0.97f;
constexpr float kTargetSmoothing = 0.96f;
constexpr float kCepstralBias = 0.8f;  // the log of a power lies below the log of its mean
// Prior probability that speech is absent, per bin, from the final a-priori SNR smoothed
// over time (kPriorSmoothing) and then across frequency twice, over a near triangle
// (kNear bins each side) and a wide one (kWide): each maps to presence from nothing below
// kAbsentPrior to certainty above kPresentPrior, and the two presences multiply.
constexpr float kPriorSmoothing = 0.8f;
constexpr int kNear = 1, kWide = 25;
const float kAbsentPrior = std::pow(10.0f, -1.0f), kPresentPrior = std::pow(10.0f, -0.5f);
constexpr float kLeastAbsence = 0.2f, kMostAbsence = 0.95f;
// No voice reaches below this: rumble there is lowered to the floor.
constexpr float kLowest = 50.0f;

// exp(E1(v) / 2), the log-spectral-amplitude estimator's factor over the Wiener gain, on a
// table indexed by the top bits of v (its exponent and 7 bits of mantissa), from 2^-17 to
// 2^5, with linear interpolation on the next bits: a logarithmic table without a logarithm.
class LsaTable {
 public:
  static constexpr int kLowExponent = -17, kOctaves = 22, kPerOctave = 128;
  static constexpr int kSteps = kOctaves * kPerOctave;
  LsaTable() {
    for (int i = 0; i <= kSteps; ++i) {
      const double v =
          std::exp2(kLowExponent + i / kPerOctave) * (1.0 + static_cast<double>(i % kPerOctave) / kPerOctave);
      values_[static_cast<std::size_t>(i)] = static_cast<float>(std::exp(-0.5 * std::expint(-v)));
    }
  }
  float operator()(float v) const {
    constexpr float low = 1.0f / (1 << -kLowExponent);
    constexpr std::uint32_t first = std::bit_cast<std::uint32_t>(low) >> 16;
    if (!(v > low)) v = low;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    const std::uint32_t i = (bits >> 16) - first;
    if (i >= kSteps) return 1.0f;
    const float f = static_cast<float>(bits & 0xFFFFu) * (1.0f / 65536.0f);
    return values_[i] + f * (values_[i + 1] - values_[i]);
  }

 private:
  std::array<float, kSteps + 1> values_{};
};

const LsaTable& lsa() {
  static const LsaTable table;
  return table;
}

}  // namespace

SpectralSuppressor::SpectralSuppressor()
    : input_(kSize, 0.0f),
      overlap_(kSize, 0.0f),
      ready_(kHop, 0.0f),
      window_(kSize),
      power_(kBins, 0.0f),
      noise_(kBins, 0.0f),
      spread_(kBins, 0.0f),
      presence_(kBins, 0.0f),
      cleanRatio_(kBins, 0.0f),
      gain_(kBins, 1.0f),
      smoothed_(kBins, 0.0f),
      minimum_(kBins, 0.0f),
      windowMinima_(static_cast<std::size_t>(kSubWindows * kBins), 0.0f),
      pastMinimum_(kBins, 0.0f),
      scratch_(kBins, 0.0f),
      prior_(kBins, 0.0f),
      cepstral_(kBins, 0.0f),
      cepstrum_(kBins, 0.0f),
      quefrencySmoothing_(kBins, kDetailSmoothing),
      smoothedPrior_(kBins, 0.0f),
      nearPrior_(kBins, 0.0f),
      widePrior_(kBins, 0.0f),
      absence_(kBins, kMostAbsence),
      sums_(2 * (kBins + 1), 0.0) {
  for (int i = 0; i < kSize; ++i)
    window_[static_cast<std::size_t>(i)] =
        static_cast<float>(std::sqrt(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kSize)));
  lsa();
  time_ = fftwf_alloc_real(kSize);
  spectrum_ = reinterpret_cast<float*>(fftwf_alloc_complex(kBins));
  harmonicTime_ = fftwf_alloc_real(kSize);
  harmonic_ = reinterpret_cast<float*>(fftwf_alloc_complex(kBins));
  std::lock_guard lock(fftw_planner());
  forward_ = fftwf_plan_dft_r2c_1d(kSize, time_, reinterpret_cast<fftwf_complex*>(spectrum_), FFTW_ESTIMATE);
  inverse_ = fftwf_plan_dft_c2r_1d(kSize, reinterpret_cast<fftwf_complex*>(spectrum_), time_, FFTW_ESTIMATE);
  harmonicForward_ =
      fftwf_plan_dft_r2c_1d(kSize, harmonicTime_, reinterpret_cast<fftwf_complex*>(harmonic_), FFTW_ESTIMATE);
  harmonicInverse_ =
      fftwf_plan_dft_c2r_1d(kSize, reinterpret_cast<fftwf_complex*>(harmonic_), harmonicTime_, FFTW_ESTIMATE);
}

SpectralSuppressor::~SpectralSuppressor() {
  {
    std::lock_guard lock(fftw_planner());
    fftwf_destroy_plan(static_cast<fftwf_plan>(forward_));
    fftwf_destroy_plan(static_cast<fftwf_plan>(inverse_));
    fftwf_destroy_plan(static_cast<fftwf_plan>(harmonicForward_));
    fftwf_destroy_plan(static_cast<fftwf_plan>(harmonicInverse_));
  }
  fftwf_free(time_);
  fftwf_free(spectrum_);
  fftwf_free(harmonicTime_);
  fftwf_free(harmonic_);
}

void SpectralSuppressor::gains() {
  // The first frames are mostly the silence before the stream: the noise starts from the
  // first frame that is full.
  if (frameCount_++ < kSize / kHop) {
    for (int k = 0; k < kBins; ++k) {
      const float power = power_[static_cast<std::size_t>(k)];
      noise_[static_cast<std::size_t>(k)] = std::max(power, 1e-20f);
      smoothed_[static_cast<std::size_t>(k)] = minimum_[static_cast<std::size_t>(k)] =
          pastMinimum_[static_cast<std::size_t>(k)] = power;
    }
    std::fill(windowMinima_.begin(), windowMinima_.end(), INFINITY);
    return;
  }
  // Short passes over the bins, each free of dependencies from bin to bin, so that the
  // processor overlaps them.
  const float presentRatio = kPresentSnr / (1.0f + kPresentSnr);
  float* const power = power_.data();
  float* const tracked = noise_.data();
  float* const held = presence_.data();
  float* const smooth = smoothed_.data();
  float* const low = minimum_.data();
  float* const past = pastMinimum_.data();
  float* const ratio = cleanRatio_.data();
  float* const gain = gain_.data();
  float* const scratch = scratch_.data();
  float* const priors = prior_.data();
  // Speech-presence probability of this frame's power under the current noise, and the
  // noise's expected power given it.
  for (int k = 0; k < kBins; ++k) scratch[k] = std::exp(-power[k] / tracked[k] * presentRatio);
  for (int k = 0; k < kBins; ++k) {
    float present = 1.0f / (1.0f + (1.0f + kPresentSnr) * scratch[k]);
    held[k] = kPresenceSmoothing * held[k] + (1.0f - kPresenceSmoothing) * present;
    present = held[k] > kStuck ? std::min(present, kStuck) : present;
    const float expected = (1.0f - present) * power[k] + present * tracked[k];
    smooth[k] = kPowerSmoothing * smooth[k] + (1.0f - kPowerSmoothing) * power[k];
    low[k] = std::min(low[k], smooth[k]);
    const float next = kTrackerSmoothing * tracked[k] + (1.0f - kTrackerSmoothing) * expected;
    tracked[k] = std::max(std::min(next, kCeiling * std::min(low[k], past[k])), 1e-20f);
  }
  float* const noise = spread_.data();
  const auto edge = [&](int k) {
    float sum = 0.0f, weights = 0.0f;
    for (int j = std::max(k - kSpread, 0); j <= std::min(k + kSpread, kBins - 1); ++j) {
      const auto w = static_cast<float>(kSpread + 1 - std::abs(j - k));
      sum += w * tracked[j];
      weights += w;
    }
    return sum / weights;
  };
  for (int k = 0; k < kSpread; ++k) noise[k] = edge(k);
  for (int k = kSpread; k < kBins - kSpread; ++k)
    noise[k] = (tracked[k - 3] + tracked[k + 3] + 2.0f * (tracked[k - 2] + tracked[k + 2]) +
                3.0f * (tracked[k - 1] + tracked[k + 1]) + 4.0f * tracked[k]) *
               (1.0f / 16.0f);
  for (int k = kBins - kSpread; k < kBins; ++k) noise[k] = edge(k);
  cepstralPrior();
  // Decision-directed a-priori SNR from the last frame's clean estimate, taken together with
  // the cepstrally smoothed one (their geometric mean); its Wiener gain applied to this frame
  // gives a second, prompter estimate, whose log-spectral-amplitude estimate is what the next
  // frame remembers.
  const LsaTable& table = lsa();
  const float* const cepstral = cepstral_.data();
  for (int k = 0; k < kBins; ++k) {
    const float gamma = power[k] / noise[k];
    const float directed =
        std::max(kDecisionDirected * ratio[k] + (1.0f - kDecisionDirected) * std::max(gamma - 1.0f, 0.0f), kPriorFloor);
    // Taken as a product of roots: after digital silence the noise floor is tiny and both
    // estimates are huge, so their product would overflow a float.
    const float prior = std::sqrt(directed) * std::sqrt(cepstral[k]);
    const float first = prior / (1.0f + prior);
    const float second = std::max(first * first * gamma, kPriorFloor);
    const float wiener = second / (1.0f + second);
    const float lsaGain = std::min(wiener * table(wiener * gamma), 1.0f);
    ratio[k] = lsaGain * lsaGain * gamma;
    priors[k] = second;
  }
  // Harmonic regeneration: the frame cleaned with the second estimate's Wiener gain,
  // half-wave rectified, has the voice's harmonics again where the estimate lost them; the
  // final a-priori SNR mixes its spectrum with the cleaned one.
  for (int k = 0; k < kBins; ++k) {
    const float wiener = priors[k] / (1.0f + priors[k]);
    harmonic_[2 * k] = spectrum_[2 * k] * wiener;
    harmonic_[2 * k + 1] = spectrum_[2 * k + 1] * wiener;
  }
  fftwf_execute(static_cast<fftwf_plan>(harmonicInverse_));
  for (int i = 0; i < kSize; ++i) harmonicTime_[i] = std::max(harmonicTime_[i], 0.0f) * (1.0f / kSize);
  fftwf_execute(static_cast<fftwf_plan>(harmonicForward_));
  for (int k = 0; k < kBins; ++k) {
    const float wiener = priors[k] / (1.0f + priors[k]);
    const float cleaned = wiener * wiener * power[k];
    const float regenerated = harmonic_[2 * k] * harmonic_[2 * k] + harmonic_[2 * k + 1] * harmonic_[2 * k + 1];
    const float prior =
        std::max((kCleanedShare * cleaned + (1.0f - kCleanedShare) * regenerated) / noise[k], kPriorFloor);
    const float w = prior / (1.0f + prior);
    const float v = w * power[k] / noise[k];
    gain[k] = std::min(w * table(v), 1.0f);
    scratch[k] = v;
    priors[k] = prior;
  }
  // Towards the floor as speech becomes unlikely.
  absence();
  const float* const absent = absence_.data();
  for (int k = 0; k < kBins; ++k) scratch[k] = std::exp(-scratch[k]) * (1.0f + priors[k]);
  for (int k = 0; k < kBins; ++k) {
    const float p = 1.0f / (1.0f + absent[k] / (1.0f - absent[k]) * scratch[k]);
    gain[k] = std::max(p * gain[k] + (1.0f - p) * kGainFloor, kGainFloor);
  }
  float* const smoothedPrior = smoothedPrior_.data();
  for (int k = 0; k < kBins; ++k)
    smoothedPrior[k] = kPriorSmoothing * smoothedPrior[k] + (1.0f - kPriorSmoothing) * priors[k];
  for (int k = 0; static_cast<float>(k) * 48000.0f / kSize < kLowest; ++k) gain[k] = kGainFloor;

  if (++subFrame_ == kSubFrames) {
    // A sub-window is complete: it replaces the oldest in the history of minima.
    std::copy(minimum_.begin(), minimum_.end(),
              windowMinima_.begin() + static_cast<std::ptrdiff_t>(subWindow_ * kBins));
    subWindow_ = (subWindow_ + 1) % kSubWindows;
    subFrame_ = 0;
    std::copy(smoothed_.begin(), smoothed_.end(), minimum_.begin());
    std::copy(minimum_.begin(), minimum_.end(), pastMinimum_.begin());
    for (int w = 0; w < kSubWindows; ++w)
      for (int k = 0; k < kBins; ++k)
        past[k] = std::min(past[k], windowMinima_[static_cast<std::size_t>(w * kBins + k)]);
  }
}

void SpectralSuppressor::cepstralPrior() {
  const float* const power = power_.data();
  const float* const noise = spread_.data();
  for (int k = 0; k < kBins; ++k) {
    harmonic_[2 * k] = std::log(std::max(power[k] - noise[k], kExcessFloor * noise[k]));
    harmonic_[2 * k + 1] = 0.0f;
  }
  fftwf_execute(static_cast<fftwf_plan>(harmonicInverse_));  // the cepstrum, times kSize
  int pitch = kShortestPeriod;
  for (int q = kShortestPeriod; q <= kLongestPeriod; ++q)
    if (harmonicTime_[q] > harmonicTime_[pitch]) pitch = q;
  const float toCepstrum = 1.0f / static_cast<float>(kSize);
  const bool voiced = harmonicTime_[pitch] * toCepstrum > kVoicedPeak;
  float* const smoothing = quefrencySmoothing_.data();
  float* const cepstrum = cepstrum_.data();
  for (int q = 0; q < kBins; ++q) {
    float target = q < kEnvelope ? kEnvelopeSmoothing : kDetailSmoothing;
    if (voiced && std::abs(q - pitch) <= kPitchWidth) target = kPitchSmoothing;
    smoothing[q] = kTargetSmoothing * smoothing[q] + (1.0f - kTargetSmoothing) * target;
    cepstrum[q] = smoothing[q] * cepstrum[q] + (1.0f - smoothing[q]) * harmonicTime_[q] * toCepstrum;
  }
  for (int q = 0; q < kBins; ++q) harmonicTime_[q] = cepstrum[q];
  for (int q = 1; q < kBins - 1; ++q) harmonicTime_[kSize - q] = cepstrum[q];
  fftwf_execute(static_cast<fftwf_plan>(harmonicForward_));
  float* const cepstral = cepstral_.data();
  for (int k = 0; k < kBins; ++k)
    cepstral[k] = std::max(std::exp(harmonic_[2 * k] + kCepstralBias) / noise[k], kPriorFloor);
}

void SpectralSuppressor::absence() {
  const float* const z = smoothedPrior_.data();
  // Triangles of half-width w (weights w + 1 − |j − k|), cut at the edges and normalised
  // there, from running sums of z and of j·z.
  double* const s0 = sums_.data();
  double* const s1 = s0 + kBins + 1;
  s0[0] = s1[0] = 0.0;
  for (int j = 0; j < kBins; ++j) {
    s0[j + 1] = s0[j] + z[j];
    s1[j + 1] = s1[j] + static_cast<double>(j) * z[j];
  }
  const auto triangle = [&](std::vector<float>& out, int w) {
    for (int k = 0; k < kBins; ++k) {
      const int a = std::max(k - w, 0), b = std::min(k + w, kBins - 1);
      const double left = w + 1 - k, right = w + 1 + k;
      const double sum =
          left * (s0[k + 1] - s0[a]) + (s1[k + 1] - s1[a]) + right * (s0[b + 1] - s0[k + 1]) - (s1[b + 1] - s1[k + 1]);
      const auto ones = [](double from, double to) { return (to - from) * (from + to - 1.0) / 2.0; };  // Σ j
      const double weights = left * (k + 1 - a) + ones(a, k + 1) + right * (b - k) - ones(k + 1, b + 1);
      out[static_cast<std::size_t>(k)] = static_cast<float>(sum / weights);
    }
  };
  triangle(nearPrior_, kNear);
  triangle(widePrior_, kWide);
  const float span = 1.0f / std::log(kPresentPrior / kAbsentPrior);
  const auto presence = [&](float v) {
    return v <= kAbsentPrior ? 0.0f : v >= kPresentPrior ? 1.0f : std::log(v / kAbsentPrior) * span;
  };
  for (int k = 0; k < kBins; ++k)
    absence_[static_cast<std::size_t>(k)] = std::clamp(
        1.0f - presence(nearPrior_[static_cast<std::size_t>(k)]) * presence(widePrior_[static_cast<std::size_t>(k)]),
        kLeastAbsence, kMostAbsence);
}

void SpectralSuppressor::frame() {
  // The windows' products overlap-add to 2 at a quarter-frame hop; FFTW does not normalise.
  const float scale = 0.5f / static_cast<float>(kSize);
  for (int i = 0; i < kSize; ++i) time_[i] = input_[static_cast<std::size_t>(i)] * window_[static_cast<std::size_t>(i)];
  fftwf_execute(static_cast<fftwf_plan>(forward_));
  for (int k = 0; k < kBins; ++k)
    power_[static_cast<std::size_t>(k)] =
        spectrum_[2 * k] * spectrum_[2 * k] + spectrum_[2 * k + 1] * spectrum_[2 * k + 1];
  gains();
  for (int k = 0; k < kBins; ++k) {
    spectrum_[2 * k] *= gain_[static_cast<std::size_t>(k)];
    spectrum_[2 * k + 1] *= gain_[static_cast<std::size_t>(k)];
  }
  fftwf_execute(static_cast<fftwf_plan>(inverse_));
  for (int i = 0; i < kSize; ++i)
    overlap_[static_cast<std::size_t>(i)] += time_[i] * window_[static_cast<std::size_t>(i)] * scale;
  std::copy(overlap_.begin(), overlap_.begin() + kHop, ready_.begin());
  std::copy(overlap_.begin() + kHop, overlap_.end(), overlap_.begin());
  std::fill(overlap_.end() - kHop, overlap_.end(), 0.0f);
  std::copy(input_.begin() + kHop, input_.end(), input_.begin());
}

void SpectralSuppressor::process(const float* in, float* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    // Take input up to the next frame boundary and hand out the finished samples of the
    // same span (a hop of them is ready from the start).
    const std::size_t take = std::min<std::size_t>(n - done, static_cast<std::size_t>(kSize - fill_));
    std::copy(in + done, in + done + take, input_.begin() + fill_);
    std::copy(ready_.begin() + static_cast<std::ptrdiff_t>(readyStart_),
              ready_.begin() + static_cast<std::ptrdiff_t>(readyStart_ + take), out + done);
    readyStart_ += take;
    fill_ += static_cast<int>(take);
    done += take;
    if (fill_ == kSize) {
      frame();
      readyStart_ = 0;
      fill_ = kSize - kHop;
    }
  }
}

}  // namespace cv
