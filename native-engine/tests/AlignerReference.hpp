/*
 * Finds where one recording lies within another, and how fast it runs against it, by narrowing
 * down in stages. pair correlates two block envelopes for one coarse lag, repeats this in short
 * windows to catch drift, and fits a line through the results. Near the points that agree with the
 * line it reads audio, correlates that to a fraction of a sample and fits the final line. Too
 * little evidence at a stage ends in CV_OK with the no-match result; a failed read is an error.
 */
#pragma once
// The aligner's pairing as it was first written: plain loops, one thread, every product
// and weight computed as stated. The engine's aligner must give its results to the bit.
// It correlates with FFTW plans of the same lengths and flags, which compute the same values.
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/Reader.hpp"
#include "cv_align.h"
#include "measure/Aligner.hpp"
#include "measure/FftwPlanner.hpp"

namespace cvref {

// r[k] = Σ x[n] y[n + k] by FFT of length n, optionally weighted by |X·Y|^-0.75 in a band.
inline std::vector<float> correlate(std::vector<float> x, std::vector<float> y, bool weighted, double low = 0,
                                    double high = 0.5) {
  // Both inputs need the same even length: the product runs bin by bin, and bin n / 2 is cleared
  // as the top of the spectrum. The callers pad them with zeros, since an FFT correlates in a
  // circle. FFTW does not normalise, so the result carries a factor n, which cancels in the
  // callers' ratios and comparisons.
  const auto n = static_cast<std::int64_t>(x.size());
  float* in = fftwf_alloc_real(static_cast<std::size_t>(n));
  float* out = fftwf_alloc_real(static_cast<std::size_t>(n));
  auto* sx = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
  auto* sy = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
  fftwf_plan forward, inverse;
  {
    // FFTW's planner is not thread-safe, so making and destroying plans takes the shared lock;
    // executing them does not need it.
    std::lock_guard held(cv::fftw_planner());
    forward = fftwf_plan_dft_r2c_1d(static_cast<int>(n), in, sx, FFTW_ESTIMATE);
    inverse = fftwf_plan_dft_c2r_1d(static_cast<int>(n), sx, out, FFTW_ESTIMATE);
  }
  std::copy(x.begin(), x.end(), in);
  fftwf_execute_dft_r2c(forward, in, sx);
  std::copy(y.begin(), y.end(), in);
  fftwf_execute_dft_r2c(forward, in, sy);
  auto* X = reinterpret_cast<std::complex<float>*>(sx);
  const auto* Y = reinterpret_cast<const std::complex<float>*>(sy);
  const std::int64_t half = n / 2;
  // Conjugating X puts a delay of y at positive k: if y is x shifted 5 later, the peak is at r[5].
  for (std::int64_t i = 0; i <= half; ++i) X[i] = std::conj(X[i]) * Y[i];
  if (weighted) {
    X[0] = 0;
    X[half] = 0;
    for (std::int64_t i = 1; i < half; ++i) {
      const double f = static_cast<double>(i) / static_cast<double>(n);
      // Leaves a bin its magnitude to the power 0.25: 16 is divided by 8 and becomes 2. Strong
      // bins then outweigh weak ones far less, which sharpens the peak; the 1e-20 bound avoids
      // dividing by zero.
      const float w = std::pow(std::abs(X[i]), 0.75f);
      if (low <= f && f <= high && w > 1e-20f)
        X[i] /= w;
      else
        X[i] = 0;
    }
  }
  fftwf_execute_dft_c2r(inverse, sx, out);
  std::vector<float> r(out, out + n);
  {
    std::lock_guard held(cv::fftw_planner());
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
  }
  fftwf_free(in);
  fftwf_free(out);
  fftwf_free(sx);
  fftwf_free(sy);
  return r;
}

template <class T>
T rank_value(std::vector<T> values, std::size_t index) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

// The median absolute deviation times 1.4826 estimates the standard deviation of normal noise, and
// the peak under test hardly moves it. An empty list gives sigma 0, which the callers reject.
inline std::pair<double, double> median_sigma(const std::vector<float>& values) {
  const std::size_t k = values.size();
  if (k == 0) return {0, 0};
  const double median = rank_value(values, k / 2);
  std::vector<double> deviations(k);
  for (std::size_t i = 0; i < k; ++i) deviations[i] = std::fabs(static_cast<double>(values[i]) - median);
  return {median, 1.4826 * rank_value(deviations, k / 2)};
}

// Offset of the vertex of a parabola through three neighbours: 1, 3, 2 gives 0.5 * -1 / -3 = 0.17,
// towards the later one. A flat or upward curve has no peak and returns 0.
inline double parabola(double before, double peak, double after) {
  const double c2 = before - 2 * peak + after;
  if (!(c2 < 0)) return 0;
  return std::clamp(0.5 * (before - after) / c2, -0.5, 0.5);
}

inline std::int64_t round_away(double v) { return static_cast<std::int64_t>(std::round(v)); }

inline std::int64_t fft_length(std::int64_t minimum) {
  std::int64_t n = 2;
  while (n < minimum) n *= 2;
  return n;
}

// A windowed mono stretch of a slot, or nothing when the read fails.
inline bool stretch(cv::Reader& reader, const cv_sources* sources, std::uint32_t slot, std::int64_t first,
                    std::vector<float>& mono) {
  constexpr std::int64_t kStretch = 131072;
  const std::uint32_t channels = std::max<std::uint32_t>(cv_sources_channels(sources, slot), 1);
  std::vector<float> buffer(static_cast<std::size_t>(kStretch) * channels);
  if (!reader.read(slot, first, static_cast<std::uint32_t>(kStretch), buffer.data())) return false;
  mono.assign(static_cast<std::size_t>(kStretch), 0.0f);
  for (std::int64_t l = 0; l < kStretch; ++l) {
    // The sum is kept in float and the window in double. As results are compared to the bit, the
    // types and order of this arithmetic matter.
    float sum = 0;
    for (std::uint32_t c = 0; c < channels; ++c) sum += buffer[static_cast<std::size_t>(l) * channels + c];
    const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(l) + 0.5) / kStretch);
    mono[static_cast<std::size_t>(l)] = static_cast<float>(sum / static_cast<float>(channels) * hann);
  }
  return true;
}

// The pairing of two slots from their envelopes.
inline cv_status pair(const cv_sources* sources, std::uint32_t a, std::uint32_t b, const std::vector<float>& ea,
                      const std::vector<float>& eb, cv_alignment& out) {
  constexpr std::int64_t kBlock = 480, kMinimumBlocks = 2000, kStretch = 131072, kFineSize = 262144;
  out = cv_alignment{0.0, 1.0, 0, false};
  const auto na = static_cast<std::int64_t>(ea.size());
  const auto nb = static_cast<std::int64_t>(eb.size());
  if (na < kMinimumBlocks || nb < kMinimumBlocks) return CV_OK;

  std::int64_t best = 0;
  {
    // At least na + nb long, so no lag wraps onto another; a negative lag L is found at N + L.
    const std::int64_t N = fft_length(na + nb);
    std::vector<float> x(static_cast<std::size_t>(N), 0.0f), y(static_cast<std::size_t>(N), 0.0f);
    std::copy(ea.begin(), ea.end(), x.begin());
    std::copy(eb.begin(), eb.end(), y.begin());
    const std::vector<float> r = correlate(x, y, false);
    std::vector<float> values;
    std::vector<std::int64_t> lags;
    double peak = -1e300;
    for (std::int64_t L = 1 - na; L <= nb - 1; ++L) {
      // Blocks shared at this lag: with na 3000 and nb 4000, L -500 shares 2500, while L -1500
      // shares 1500 and is skipped, since a short overlap proves little.
      const std::int64_t overlap = std::min(nb - L, na) - std::max<std::int64_t>(-L, 0);
      if (overlap < kMinimumBlocks) continue;
      const float v = r[static_cast<std::size_t>(L >= 0 ? L : N + L)];
      values.push_back(v);
      lags.push_back(L);
      if (v > peak) {
        peak = v;
        best = L;
      }
    }
    if (values.empty()) return CV_OK;
    const auto [median, sigma] = median_sigma(values);
    if (!(sigma > 0) || (peak - median) / sigma < 9) return CV_OK;
    double second = -1e300;
    // Lags within 100 blocks count as the same peak. A rival further off has to be clearly lower,
    // or repeated material could match in two places.
    for (std::size_t i = 0; i < lags.size(); ++i)
      if (std::llabs(lags[i] - best) >= 101) second = std::max(second, static_cast<double>(values[i]));
    if (second > 0 && peak / second < 1.25) return CV_OK;
  }

  const std::int64_t start = std::max<std::int64_t>(-best, 0);
  const std::int64_t D = std::min(nb - best, na) - start;
  // An overlap of 60000 blocks gives K 24, W 2500 and X 18, so lags from best - 68 to best + 68
  // are tried. X leaves room for the speed difference of 0.0003 accepted at the end.
  const std::int64_t K = D < 6000 ? 4 : std::min<std::int64_t>(D / 1500, 24);
  const std::int64_t W = std::min<std::int64_t>(D / K, 3000);
  const std::int64_t H = W / 2;
  const auto X = static_cast<std::int64_t>(std::ceil(static_cast<double>(D) * 0.0003));
  const std::int64_t lowLag = best - X - 50;
  const std::int64_t lagCount = 2 * X + 101;
  std::vector<cv::LinePoint> points;
  std::vector<float> values(static_cast<std::size_t>(lagCount));
  for (std::int64_t i = 0; i < K; ++i) {
    const std::int64_t c = D * (2 * i + 1) / (2 * K);
    const std::int64_t w0 = start + c - H;
    for (std::int64_t k = 0; k < lagCount; ++k) {
      const std::int64_t lag = lowLag + k;
      const std::int64_t from = std::max({w0, std::int64_t{0}, -lag});
      const std::int64_t to = std::min({w0 + W, na, nb - lag});
      double sum = 0;
      for (std::int64_t n = from; n < to; ++n) sum += static_cast<double>(ea[n]) * eb[n + lag];
      values[static_cast<std::size_t>(k)] = static_cast<float>(sum);
    }
    std::size_t p = 0;
    for (std::size_t k = 1; k < values.size(); ++k)
      if (values[k] > values[p]) p = k;
    const auto [median, sigma] = median_sigma(values);
    if (!(sigma > 0) || (values[p] - median) / sigma < 6) continue;
    double delta = 0;
    if (p > 0 && p + 1 < values.size()) delta = parabola(values[p - 1], values[p], values[p + 1]);
    const double x = static_cast<double>(start + c);
    points.push_back({x, x + static_cast<double>(lowLag) + static_cast<double>(p) + delta});
  }
  if (points.size() < 2) return CV_OK;
  const auto [b0, s0] = cv::robust_line(points);

  cv::Reader reader(sources);
  std::vector<cv::LinePoint> measured;
  std::vector<float> monoA, monoB;
  for (const auto& point : points) {
    if (std::fabs(point.y - (b0 + s0 * point.x)) > 3) continue;
    const auto j = static_cast<std::int64_t>(point.x);
    const std::int64_t lag = round_away(point.y - point.x);
    std::int64_t centre = j;
    // Moves the centre to the place in the window where both are loudest, in steps of 10; 273
    // blocks are about one stretch (131072 / 480). Negative envelope values are clipped, or two
    // quiet spots would multiply to a positive energy. If no full stretch fits, the centre stays
    // at j.
    const std::int64_t l0 = std::max(std::max<std::int64_t>(-lag, 0), j - H);
    const std::int64_t last = j + (W - H) - 273;
    if (l0 <= last && l0 + 273 <= na && l0 + lag + 273 <= nb) {
      double bestEnergy = -1;
      for (std::int64_t l = l0;; l += 10) {
        double energy = 0;
        for (std::int64_t u = l; u < l + 273; ++u)
          energy += static_cast<double>(std::max(ea[u], 0.0f)) * std::max(eb[u + lag], 0.0f);
        if (energy > bestEnergy) {
          bestEnergy = energy;
          centre = l + 136;
        }
        if (!(l + 10 <= last && l + 10 + 273 <= na && l + 10 + 273 + lag <= nb)) break;
      }
    }
    const std::int64_t ta = kBlock * centre;
    // Only the intercept is scaled from blocks to samples; the slope has no unit.
    const std::int64_t tb = round_away(static_cast<double>(kBlock) * b0 + s0 * static_cast<double>(ta));
    if (!stretch(reader, sources, a, ta - kStretch / 2, monoA) ||
        !stretch(reader, sources, b, tb - kStretch / 2, monoB)) {
      out = cv_alignment{0.0, 1.0, 0, false};
      return CV_ERR_IO;
    }
    // Padding with zeros to double length keeps the lags read below from wrapping.
    monoA.resize(static_cast<std::size_t>(kFineSize), 0.0f);
    monoB.resize(static_cast<std::size_t>(kFineSize), 0.0f);
    // The band is in cycles per sample: 80 Hz to 8 kHz at a rate of 48 kHz.
    const std::vector<float> r = correlate(monoA, monoB, true, 1.0 / 600.0, 1.0 / 6.0);
    auto at = [&](std::int64_t k) { return r[static_cast<std::size_t>(((k % kFineSize) + kFineSize) % kFineSize)]; };
    std::int64_t q = -1200;
    for (std::int64_t k = -1199; k <= 1200; ++k)
      if (at(k) > at(q)) q = k;
    // The noise is taken away from the peak, 9600 lags on either side, hence 19200. A peak has to
    // exceed eight times their root mean square.
    double noise = 0;
    for (std::int64_t k = 2400; k <= 11999; ++k)
      noise += static_cast<double>(at(k)) * at(k) + static_cast<double>(at(-k)) * at(-k);
    noise /= 19200.0;
    if (!(noise > 0) || !(8 * std::sqrt(noise) < at(q))) continue;
    const double delta = parabola(at(q - 1), at(q), at(q + 1));
    // The second stretch was read around tb, so a peak at q means that sample ta matches tb + q.
    measured.push_back({static_cast<double>(ta), static_cast<double>(tb + q) + delta});
  }

  // The robust line only serves to drop points more than 240 samples, half a block, away from it.
  // Least squares over the rest then gives the result, b = offset + speed * a in samples.
  const auto [lineB, lineS] = cv::robust_line(measured);
  std::vector<cv::LinePoint> kept;
  for (const auto& m : measured)
    if (std::fabs(m.y - (lineB + lineS * m.x)) <= 240) kept.push_back(m);
  if (kept.size() < 2) return CV_OK;
  const auto [offset, speed] = cv::least_squares(kept);
  if (std::fabs(speed - 1) > 0.0003) return CV_OK;
  out = cv_alignment{offset, speed, static_cast<std::int32_t>(kept.size()), true};
  return CV_OK;
}

}  // namespace cvref
