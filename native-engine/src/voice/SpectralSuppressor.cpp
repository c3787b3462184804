#include "voice/SpectralSuppressor.hpp"

#include "Fftw.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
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
// No voice reaches below this: rumble there is lowered to the floor, unless the a-priori SNR
// is above kLowPrior (20 dB) where the floor has risen (the noise there is next to nothing).
constexpr float kLowest = 50.0f;
constexpr float kLowPrior = 100.0f;
// Where a bin's noise is negligible there is nothing to lower: its floor rises so that the
// noise is lowered at most to kNegligible of the bin's long-term power (60 dB under it), up
// to no lowering at all, so that a voice with next to no noise passes nearly untouched
// while rumble and hiss are lowered as before. That noise is the least of the bin's lightly
// smoothed power over the last kFloorWindows sub-windows of kFloorFrames (about 20 s, so that
// a pause of the voice is among them), never above the noise estimate, leaving out frames of
// digital silence (a gate or an edit: the noise under the voice may be anything); the
// long-term power is the bin's mean over about 10 s.
const float kNegligible = std::pow(10.0f, -6.0f);
constexpr float kQuickSmoothing = 0.2f;
constexpr float kLongTermSmoothing = 0.999f;
constexpr int kFloorFrames = 240, kFloorWindows = 8;

// Four bins at a time (SSE on plain x86-64, NEON on ARM), in the compilers' vector types.
using Lanes = float __attribute__((vector_size(16)));
using Mask = std::int32_t __attribute__((vector_size(16)));
constexpr int kWidth = 4;

Lanes load(const float* at) {
  Lanes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
void store(float* at, Lanes v) { std::memcpy(at, &v, sizeof v); }
Lanes splat(float v) { return Lanes{v, v, v, v}; }
Lanes pick(Mask m, Lanes a, Lanes b) {
  return std::bit_cast<Lanes>((m & std::bit_cast<Mask>(a)) | (~m & std::bit_cast<Mask>(b)));
}
Lanes least(Lanes a, Lanes b) { return pick(b < a, b, a); }  // as std::min
Lanes most(Lanes a, Lanes b) { return pick(a < b, b, a); }   // as std::max

// Two doubles at a time, for sums that a float would not hold exactly enough.
using Doubles = double __attribute__((vector_size(16)));
using TwoFloats = float __attribute__((vector_size(8)));
Doubles pair(const double* at) {
  Doubles v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// Four complex bins of an interleaved spectrum (FFTW's): their real and imaginary parts.
struct Complexes {
  Lanes re, im;
};
Complexes loadComplex(const float* at) {
  const Lanes x = load(at), y = load(at + kWidth);
  return {__builtin_shufflevector(x, y, 0, 2, 4, 6), __builtin_shufflevector(x, y, 1, 3, 5, 7)};
}
void storeComplex(float* at, Lanes re, Lanes im) {
  store(at, __builtin_shufflevector(re, im, 0, 4, 1, 5));
  store(at + kWidth, __builtin_shufflevector(re, im, 2, 6, 3, 7));
}
// The spectrum's bins but the last (at the Nyquist frequency) fill whole groups.
constexpr int kGrouped = SpectralSuppressor::kBins - 1;
static_assert(kGrouped % kWidth == 0);

// e^x, to within two units in the last place: x = n ln 2 + r with |r| ≤ ln 2 / 2, e^r by
// its polynomial (Cephes' coefficients), 2^n in the exponent bits. Held to [−87, 88].
[[gnu::always_inline]] inline Lanes exponential(Lanes x) {
  x = most(least(x, splat(88.0f)), splat(-87.0f));
  constexpr float round = 12582912.0f;  // 1.5 · 2^23: adding it rounds to a whole number
  const Lanes n = (x * 1.44269504088896341f + round) - round;
  const Lanes r = (x - n * 0.693359375f) - n * -2.12194440e-4f;
  Lanes p = splat(1.9875691500e-4f);
  p = p * r + 1.3981999507e-3f;
  p = p * r + 8.3334519073e-3f;
  p = p * r + 4.1665795894e-2f;
  p = p * r + 1.6666665459e-1f;
  p = p * r + 5.0000001201e-1f;
  p = p * r * r + r + 1.0f;
  return p * std::bit_cast<Lanes>((__builtin_convertvector(n, Mask) + 127) << 23);
}

// ln x for positive normal x, to within two units in the last place: x = m 2^e with m in
// [√½, √2), ln m by its polynomial in m − 1 (Cephes' coefficients).
[[gnu::always_inline]] inline Lanes logarithm(Lanes x) {
  const Mask bits = std::bit_cast<Mask>(x);
  Mask e = ((bits >> 23) & 0xff) - 126;
  Lanes m = std::bit_cast<Lanes>((bits & 0x007fffff) | 0x3f000000);  // in [½, 1)
  const Mask small = m < 0.707106781186547524f;
  e += small;  // −1 where small
  m = m + pick(small, m, splat(0.0f)) - 1.0f;
  const Lanes z = m * m;
  Lanes p = splat(7.0376836292e-2f);
  p = p * m - 1.1514610310e-1f;
  p = p * m + 1.1676998740e-1f;
  p = p * m - 1.2420140846e-1f;
  p = p * m + 1.4249322787e-1f;
  p = p * m - 1.6668057665e-1f;
  p = p * m + 2.0000714765e-1f;
  p = p * m - 2.4999993993e-1f;
  p = p * m + 3.3333331174e-1f;
  const Lanes f = __builtin_convertvector(e, Lanes);
  const Lanes y = p * m * z + f * -2.12194440e-4f - 0.5f * z;
  return m + y + f * 0.693359375f;
}

// √x for positive normal x: the reciprocal root from the exponent bits, three Newton steps.
[[gnu::always_inline]] inline Lanes root(Lanes x) {
  Lanes y = std::bit_cast<Lanes>(0x5f3759df - (std::bit_cast<Mask>(x) >> 1));
  for (int i = 0; i < 3; ++i) y = y * (1.5f - 0.5f * x * y * y);
  return x * y;
}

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
    values_[kSteps + 1] = 1.0f;
  }
  Lanes operator()(Lanes v) const {
    constexpr float low = 1.0f / (1 << -kLowExponent);
    constexpr std::int32_t first = std::bit_cast<std::int32_t>(low) >> 16;
    v = pick(v > low, v, splat(low));
    const Mask bits = std::bit_cast<Mask>(v);
    const Lanes f = __builtin_convertvector(bits & 0xFFFF, Lanes) * (1.0f / 65536.0f);
    // Past the table the factor is 1 (as its last two entries are).
    const Mask raw = (bits >> 16) - first, past = raw >= kSteps;
    const Mask i = (raw & ~past) | (past & kSteps);
    const float* const t = values_.data();
    const Lanes a{t[i[0]], t[i[1]], t[i[2]], t[i[3]]};
    const Lanes b{t[i[0] + 1], t[i[1] + 1], t[i[2] + 1], t[i[3] + 1]};
    return a + f * (b - a);
  }

 private:
  std::array<float, kSteps + 2> values_{};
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
      power_(kPadded, 0.0f),
      noise_(kPadded, 0.0f),
      spread_(kPadded, 0.0f),
      presence_(kPadded, 0.0f),
      cleanRatio_(kPadded, 0.0f),
      gain_(kPadded, 1.0f),
      smoothed_(kPadded, 0.0f),
      minimum_(kPadded, 0.0f),
      windowMinima_(static_cast<std::size_t>(kSubWindows * kPadded), 0.0f),
      pastMinimum_(kPadded, 0.0f),
      scratch_(kPadded, 0.0f),
      prior_(kPadded, 0.0f),
      cepstral_(kPadded, 0.0f),
      cepstrum_(kPadded, 0.0f),
      quefrencySmoothing_(kPadded, kDetailSmoothing),
      smoothedPrior_(kPadded, 0.0f),
      nearPrior_(kPadded, 0.0f),
      widePrior_(kPadded, 0.0f),
      absence_(kPadded, kMostAbsence),
      sums_(2 * (kBins + 1), 0.0),
      level_(kPadded, 0.0f),
      quick_(kPadded, 0.0f),
      quiet_(kPadded, 0.0f),
      quietest_(kPadded, 0.0f),
      quietWindows_(static_cast<std::size_t>(kFloorWindows * kPadded), 0.0f) {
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
  // A frame of digital silence (a gate, an edit, a muted input) tells nothing of the noise
  // under the voice: every estimate holds through it, and its output is silence whatever
  // the gain.
  Lanes loudest = splat(0.0f);
  for (int k = 0; k < kPadded; k += kWidth) loudest = most(loudest, load(power_.data() + k));
  if (!(loudest[0] > 0.0f || loudest[1] > 0.0f || loudest[2] > 0.0f || loudest[3] > 0.0f)) return;
  // The first frames are mostly the silence before the stream: the noise starts from the
  // first frame that is full.
  if (frameCount_++ < kSize / kHop) {
    for (int k = 0; k < kPadded; ++k) {
      const float power = power_[static_cast<std::size_t>(k)];
      noise_[static_cast<std::size_t>(k)] = std::max(power, 1e-20f);
      smoothed_[static_cast<std::size_t>(k)] = minimum_[static_cast<std::size_t>(k)] =
          pastMinimum_[static_cast<std::size_t>(k)] = power;
      level_[static_cast<std::size_t>(k)] = quick_[static_cast<std::size_t>(k)] = quiet_[static_cast<std::size_t>(k)] =
          quietest_[static_cast<std::size_t>(k)] = power;
    }
    std::fill(windowMinima_.begin(), windowMinima_.end(), INFINITY);
    std::fill(quietWindows_.begin(), quietWindows_.end(), INFINITY);
    return;
  }
  // Passes over the bins four at a time, each free of dependencies from bin to bin.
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
  for (int k = 0; k < kPadded; k += kWidth) {
    const Lanes p = load(power + k), t = load(tracked + k);
    Lanes present = 1.0f / (1.0f + (1.0f + kPresentSnr) * exponential(-p / t * presentRatio));
    const Lanes h = kPresenceSmoothing * load(held + k) + (1.0f - kPresenceSmoothing) * present;
    store(held + k, h);
    present = pick(h > kStuck, least(present, splat(kStuck)), present);
    const Lanes expected = (1.0f - present) * p + present * t;
    const Lanes s = kPowerSmoothing * load(smooth + k) + (1.0f - kPowerSmoothing) * p;
    store(smooth + k, s);
    const Lanes m = least(load(low + k), s);
    store(low + k, m);
    const Lanes next = kTrackerSmoothing * t + (1.0f - kTrackerSmoothing) * expected;
    store(tracked + k, most(least(next, kCeiling * least(m, load(past + k))), splat(1e-20f)));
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
  int k = kSpread;
  for (; k + kWidth + kSpread <= kBins; k += kWidth)
    store(noise + k,
          (load(tracked + k - 3) + load(tracked + k + 3) + 2.0f * (load(tracked + k - 2) + load(tracked + k + 2)) +
           3.0f * (load(tracked + k - 1) + load(tracked + k + 1)) + 4.0f * load(tracked + k)) *
              (1.0f / 16.0f));
  for (; k < kBins - kSpread; ++k)
    noise[k] = (tracked[k - 3] + tracked[k + 3] + 2.0f * (tracked[k - 2] + tracked[k + 2]) +
                3.0f * (tracked[k - 1] + tracked[k + 1]) + 4.0f * tracked[k]) *
               (1.0f / 16.0f);
  for (k = kBins - kSpread; k < kBins; ++k) noise[k] = edge(k);
  for (k = kBins; k < kPadded; ++k) noise[k] = tracked[k];
  cepstralPrior();
  // Decision-directed a-priori SNR from the last frame's clean estimate, taken together with
  // the cepstrally smoothed one (their geometric mean); its Wiener gain applied to this frame
  // gives a second, prompter estimate, whose log-spectral-amplitude estimate is what the next
  // frame remembers.
  const LsaTable& table = lsa();
  const float* const cepstral = cepstral_.data();
  for (k = 0; k < kPadded; k += kWidth) {
    const Lanes gamma = load(power + k) / load(noise + k);
    const Lanes directed =
        most(kDecisionDirected * load(ratio + k) + (1.0f - kDecisionDirected) * most(gamma - 1.0f, splat(0.0f)),
             splat(kPriorFloor));
    // Taken as a product of roots: after digital silence the noise floor is tiny and both
    // estimates are huge, so their product would overflow a float.
    const Lanes prior = root(least(directed, splat(1e30f))) * root(least(load(cepstral + k), splat(1e30f)));
    const Lanes first = prior / (1.0f + prior);
    const Lanes second = most(first * first * gamma, splat(kPriorFloor));
    const Lanes wiener = second / (1.0f + second);
    const Lanes lsaGain = least(wiener * table(wiener * gamma), splat(1.0f));
    store(ratio + k, lsaGain * lsaGain * gamma);
    store(priors + k, second);
  }
  // Harmonic regeneration: the frame cleaned with the second estimate's Wiener gain,
  // half-wave rectified, has the voice's harmonics again where the estimate lost them; the
  // final a-priori SNR mixes its spectrum with the cleaned one.
  for (k = 0; k < kGrouped; k += kWidth) {
    const Lanes second = load(priors + k);
    const Lanes wiener = second / (1.0f + second);
    const Complexes c = loadComplex(spectrum_ + 2 * k);
    storeComplex(harmonic_ + 2 * k, c.re * wiener, c.im * wiener);
  }
  for (; k < kBins; ++k) {
    const float wiener = priors[k] / (1.0f + priors[k]);
    harmonic_[2 * k] = spectrum_[2 * k] * wiener;
    harmonic_[2 * k + 1] = spectrum_[2 * k + 1] * wiener;
  }
  fftwf_execute(static_cast<fftwf_plan>(harmonicInverse_));
  for (int i = 0; i < kSize; i += kWidth)
    store(harmonicTime_ + i, most(load(harmonicTime_ + i), splat(0.0f)) * (1.0f / kSize));
  fftwf_execute(static_cast<fftwf_plan>(harmonicForward_));
  float* const regenerated = time_;  // free until the output's inverse transform
  for (k = 0; k < kGrouped; k += kWidth) {
    const Complexes c = loadComplex(harmonic_ + 2 * k);
    store(regenerated + k, c.re * c.re + c.im * c.im);
  }
  regenerated[k] = harmonic_[2 * k] * harmonic_[2 * k] + harmonic_[2 * k + 1] * harmonic_[2 * k + 1];
  for (k = kBins; k < kPadded; ++k) regenerated[k] = 0.0f;
  for (k = 0; k < kPadded; k += kWidth) {
    const Lanes p = load(power + k), n = load(noise + k), second = load(priors + k);
    const Lanes wiener = second / (1.0f + second);
    const Lanes cleaned = wiener * wiener * p;
    const Lanes prior =
        most((kCleanedShare * cleaned + (1.0f - kCleanedShare) * load(regenerated + k)) / n, splat(kPriorFloor));
    const Lanes w = prior / (1.0f + prior);
    const Lanes v = w * p / n;
    store(gain + k, least(w * table(v), splat(1.0f)));
    store(scratch + k, v);
    store(priors + k, prior);
  }
  // Towards the floor as speech becomes unlikely.
  absence();
  const float* const absent = absence_.data();
  float* const smoothedPrior = smoothedPrior_.data();
  float* const level = level_.data();
  float* const quick = quick_.data();
  float* const quiet = quiet_.data();
  const float* const quietest = quietest_.data();
  float* const floors = scratch;  // once the last pass has read it
  for (k = 0; k < kPadded; k += kWidth) {
    const Lanes a = load(absent + k), prior = load(priors + k), p0 = load(power + k);
    const Lanes p = 1.0f / (1.0f + a / (1.0f - a) * (exponential(-load(scratch + k)) * (1.0f + prior)));
    const Lanes l = kLongTermSmoothing * load(level + k) + (1.0f - kLongTermSmoothing) * p0;
    store(level + k, l);
    const Lanes q = kQuickSmoothing * load(quick + k) + (1.0f - kQuickSmoothing) * p0;
    store(quick + k, q);
    const Lanes now = least(load(quiet + k), q);
    store(quiet + k, now);
    const Lanes bottom = most(least(least(now, load(quietest + k)), load(noise + k)), splat(1e-30f));
    const Lanes floor =
        least(most(root(most(kNegligible * l / bottom, splat(1e-30f))), splat(kGainFloor)), splat(1.0f));
    store(floors + k, floor);
    store(gain + k, most(p * load(gain + k) + (1.0f - p) * floor, floor));
    store(smoothedPrior + k, kPriorSmoothing * load(smoothedPrior + k) + (1.0f - kPriorSmoothing) * prior);
  }
  for (k = 0; static_cast<float>(k) * 48000.0f / kSize < kLowest; ++k)
    if (priors[k] < kLowPrior || floors[k] <= kGainFloor) gain[k] = floors[k];
  if (++floorFrame_ == kFloorFrames) {
    // A sub-window of the quiet is complete: it replaces the oldest.
    floorFrame_ = 0;
    std::copy(quiet_.begin(), quiet_.end(),
              quietWindows_.begin() + static_cast<std::ptrdiff_t>(floorWindow_ * kPadded));
    floorWindow_ = (floorWindow_ + 1) % kFloorWindows;
    std::copy(quick_.begin(), quick_.end(), quiet_.begin());
    std::fill(quietest_.begin(), quietest_.end(), INFINITY);
    for (int w = 0; w < kFloorWindows; ++w)
      for (k = 0; k < kPadded; k += kWidth)
        store(quietest_.data() + k, least(load(quietest_.data() + k), load(quietWindows_.data() + w * kPadded + k)));
  }

  if (++subFrame_ == kSubFrames) {
    // A sub-window is complete: it replaces the oldest in the history of minima.
    std::copy(minimum_.begin(), minimum_.end(),
              windowMinima_.begin() + static_cast<std::ptrdiff_t>(subWindow_ * kPadded));
    subWindow_ = (subWindow_ + 1) % kSubWindows;
    subFrame_ = 0;
    std::copy(smoothed_.begin(), smoothed_.end(), minimum_.begin());
    std::copy(minimum_.begin(), minimum_.end(), pastMinimum_.begin());
    for (int w = 0; w < kSubWindows; ++w)
      for (k = 0; k < kPadded; k += kWidth)
        store(past + k, least(load(past + k), load(windowMinima_.data() + w * kPadded + k)));
  }
}

void SpectralSuppressor::cepstralPrior() {
  const float* const power = power_.data();
  const float* const noise = spread_.data();
  float* const logs = cepstral_.data();  // this frame's, until the prior replaces them
  for (int k = 0; k < kPadded; k += kWidth) {
    const Lanes n = load(noise + k);
    store(logs + k, logarithm(most(load(power + k) - n, kExcessFloor * n)));
  }
  for (int k = 0; k < kGrouped; k += kWidth) storeComplex(harmonic_ + 2 * k, load(logs + k), splat(0.0f));
  harmonic_[2 * kGrouped] = logs[kGrouped];
  harmonic_[2 * kGrouped + 1] = 0.0f;
  fftwf_execute(static_cast<fftwf_plan>(harmonicInverse_));  // the cepstrum, times kSize
  int pitch = kShortestPeriod;
  for (int q = kShortestPeriod; q <= kLongestPeriod; ++q)
    if (harmonicTime_[q] > harmonicTime_[pitch]) pitch = q;
  const float toCepstrum = 1.0f / static_cast<float>(kSize);
  const bool voiced = harmonicTime_[pitch] * toCepstrum > kVoicedPeak;
  float* const smoothing = quefrencySmoothing_.data();
  float* const cepstrum = cepstrum_.data();
  const int far = voiced ? kPitchWidth : -1;  // no quefrency is within −1 of the pitch
  for (int q = 0; q < kPadded; q += kWidth) {
    const Mask at = Mask{0, 1, 2, 3} + q, off = at - pitch;
    const Lanes target = pick((off >= -far) & (off <= far), splat(kPitchSmoothing),
                              pick(at < kEnvelope, splat(kEnvelopeSmoothing), splat(kDetailSmoothing)));
    const Lanes s = kTargetSmoothing * load(smoothing + q) + (1.0f - kTargetSmoothing) * target;
    store(smoothing + q, s);
    const Lanes c = s * load(cepstrum + q) + (1.0f - s) * load(harmonicTime_ + q) * toCepstrum;
    store(cepstrum + q, c);
  }
  // The smoothed cepstrum as an even sequence: quefrency q at q and at kSize − q.
  std::copy(cepstrum, cepstrum + kBins, harmonicTime_);
  int q = 1;
  for (; q + kWidth <= kBins - 1; q += kWidth) {
    const Lanes c = load(cepstrum + q);
    store(harmonicTime_ + kSize - q - (kWidth - 1), __builtin_shufflevector(c, c, 3, 2, 1, 0));
  }
  for (; q < kBins - 1; ++q) harmonicTime_[kSize - q] = cepstrum[q];
  fftwf_execute(static_cast<fftwf_plan>(harmonicForward_));
  for (int k = 0; k < kGrouped; k += kWidth) store(logs + k, loadComplex(harmonic_ + 2 * k).re);
  logs[kGrouped] = harmonic_[2 * kGrouped];
  for (int k = 0; k < kPadded; k += kWidth)
    store(logs + k, most(exponential(load(logs + k) + kCepstralBias) / load(noise + k), splat(kPriorFloor)));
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
    const auto at = [&](int k, int a, int b) {
      const double left = w + 1 - k, right = w + 1 + k;
      return left * (s0[k + 1] - s0[a]) + (s1[k + 1] - s1[a]) + right * (s0[b + 1] - s0[k + 1]) -
             (s1[b + 1] - s1[k + 1]);
    };
    const auto cut = [&](int k) {
      const int a = std::max(k - w, 0), b = std::min(k + w, kBins - 1);
      const auto ones = [](double from, double to) { return (to - from) * (from + to - 1.0) / 2.0; };  // Σ j
      const double left = w + 1 - k, right = w + 1 + k;
      const double weights = left * (k + 1 - a) + ones(a, k + 1) + right * (b - k) - ones(k + 1, b + 1);
      out[static_cast<std::size_t>(k)] = static_cast<float>(at(k, a, b) / weights);
    };
    const double whole = 1.0 / ((w + 1.0) * (w + 1.0));  // the weights of a triangle not cut
    for (int k = 0; k < w; ++k) cut(k);
    int k = w;
    for (; k + 2 <= kBins - w; k += 2) {  // two at a time, as at(k, k − w, k + w)
      const Doubles j{static_cast<double>(k), static_cast<double>(k + 1)};
      const Doubles left = (w + 1.0) - j, right = (w + 1.0) + j;
      const Doubles a0 = pair(s0 + k + 1), b0 = pair(s0 + k - w), c0 = pair(s0 + k + w + 1);
      const Doubles a1 = pair(s1 + k + 1), b1 = pair(s1 + k - w), c1 = pair(s1 + k + w + 1);
      const auto v =
          __builtin_convertvector((left * (a0 - b0) + (a1 - b1) + right * (c0 - a0) - (c1 - a1)) * whole, TwoFloats);
      std::memcpy(out.data() + k, &v, sizeof v);
    }
    for (; k < kBins - w; ++k) out[static_cast<std::size_t>(k)] = static_cast<float>(at(k, k - w, k + w) * whole);
    for (k = std::max(kBins - w, w); k < kBins; ++k) cut(k);
  };
  triangle(nearPrior_, kNear);
  triangle(widePrior_, kWide);
  const float span = 1.0f / std::log(kPresentPrior / kAbsentPrior);
  const auto presence = [&](Lanes v) {
    const Lanes inside = most(least(v, splat(kPresentPrior)), splat(kAbsentPrior));
    return logarithm(inside * (1.0f / kAbsentPrior)) * span;
  };
  for (int k = kBins; k < kPadded; ++k)
    nearPrior_[static_cast<std::size_t>(k)] = widePrior_[static_cast<std::size_t>(k)] = 1.0f;
  for (int k = 0; k < kPadded; k += kWidth)
    store(absence_.data() + k,
          most(least(1.0f - presence(load(nearPrior_.data() + k)) * presence(load(widePrior_.data() + k)),
                     splat(kMostAbsence)),
               splat(kLeastAbsence)));
}

void SpectralSuppressor::frame() {
  // The windows' products overlap-add to 2 at a quarter-frame hop; FFTW does not normalise.
  const float scale = 0.5f / static_cast<float>(kSize);
  // The input is a ring whose oldest sample is at start_.
  const float* const window = window_.data();
  const float* const input = input_.data();
  const int wrap = kSize - start_;
  for (int i = 0; i < wrap; i += kWidth) store(time_ + i, load(input + start_ + i) * load(window + i));
  for (int i = wrap; i < kSize; i += kWidth) store(time_ + i, load(input + i - wrap) * load(window + i));
  fftwf_execute(static_cast<fftwf_plan>(forward_));
  float* const power = power_.data();
  int k = 0;
  for (; k < kGrouped; k += kWidth) {
    const Complexes c = loadComplex(spectrum_ + 2 * k);
    store(power + k, c.re * c.re + c.im * c.im);
  }
  power[k] = spectrum_[2 * k] * spectrum_[2 * k] + spectrum_[2 * k + 1] * spectrum_[2 * k + 1];
  gains();
  const float* const gain = gain_.data();
  for (k = 0; k < kGrouped; k += kWidth) {
    const Complexes c = loadComplex(spectrum_ + 2 * k);
    const Lanes g = load(gain + k);
    storeComplex(spectrum_ + 2 * k, c.re * g, c.im * g);
  }
  spectrum_[2 * k] *= gain[k];
  spectrum_[2 * k + 1] *= gain[k];
  fftwf_execute(static_cast<fftwf_plan>(inverse_));
  // Overlap-add, handing out the first hop and moving the rest up by one.
  float* const overlap = overlap_.data();
  for (int i = 0; i < kHop; i += kWidth)
    store(ready_.data() + i, load(overlap + i) + load(time_ + i) * load(window + i) * scale);
  for (int i = kHop; i < kSize; i += kWidth)
    store(overlap + i - kHop, load(overlap + i) + load(time_ + i) * load(window + i) * scale);
  std::fill(overlap_.end() - kHop, overlap_.end(), 0.0f);
  start_ = (start_ + kHop) % kSize;
}

void SpectralSuppressor::process(const float* in, float* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    // Take input up to the next frame boundary and hand out the finished samples of the
    // same span (a hop of them is ready from the start).
    const std::size_t take = std::min<std::size_t>(n - done, static_cast<std::size_t>(kSize - fill_));
    std::copy(in + done, in + done + take, input_.begin() + (start_ + fill_) % kSize);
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
