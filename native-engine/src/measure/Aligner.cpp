#include "measure/Aligner.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "measure/Correlator.hpp"

namespace cv {
namespace {

constexpr std::int64_t kBlock = 480;
constexpr std::int64_t kChunk = 48000;
constexpr std::int64_t kMinimumBlocks = 2000;
constexpr std::int64_t kStretch = 131072;
constexpr std::int64_t kFineSize = 262144;

template <class T>
T rank_value(std::vector<T> values, std::size_t index) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

// Median and robust sigma (1.4826 × median absolute deviation) of a list; `ranked` and
// `deviations` are reused storage.
std::pair<double, double> median_sigma(const std::vector<float>& values, std::vector<float>& ranked,
                                       std::vector<double>& deviations) {
  const std::size_t k = values.size();
  if (k == 0) return {0, 0};
  ranked.assign(values.begin(), values.end());
  const auto middle = static_cast<std::ptrdiff_t>(k / 2);
  std::nth_element(ranked.begin(), ranked.begin() + middle, ranked.end());
  const double median = ranked[k / 2];
  deviations.resize(k);
  for (std::size_t i = 0; i < k; ++i) deviations[i] = std::fabs(static_cast<double>(values[i]) - median);
  std::nth_element(deviations.begin(), deviations.begin() + middle, deviations.end());
  const double mad = deviations[k / 2];
  return {median, 1.4826 * mad};
}

double parabola(double before, double peak, double after) {
  const double c2 = before - 2 * peak + after;
  if (!(c2 < 0)) return 0;
  return std::clamp(0.5 * (before - after) / c2, -0.5, 0.5);
}

std::int64_t round_away(double v) { return static_cast<std::int64_t>(std::round(v)); }

// The Hann window over one stretch, computed once.
const std::vector<double>& stretch_window() {
  static const std::vector<double> window = [] {
    std::vector<double> w(static_cast<std::size_t>(kStretch));
    for (std::int64_t l = 0; l < kStretch; ++l)
      w[static_cast<std::size_t>(l)] =
          0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(l) + 0.5) / kStretch);
    return w;
  }();
  return window;
}

}  // namespace

std::pair<double, double> robust_line(const std::vector<LinePoint>& points) {
  std::vector<double> slopes;
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t j = i + 1; j < points.size(); ++j)
      if (points[j].x != points[i].x) slopes.push_back((points[j].y - points[i].y) / (points[j].x - points[i].x));
  const double slope = slopes.empty() ? 1.0 : rank_value(slopes, slopes.size() / 2);
  if (points.empty()) return {0.0, slope};
  std::vector<double> intercepts;
  for (const auto& p : points) intercepts.push_back(p.y - slope * p.x);
  return {rank_value(intercepts, intercepts.size() / 2), slope};
}

std::pair<double, double> least_squares(const std::vector<LinePoint>& points) {
  if (points.empty()) return {0.0, 1.0};
  double mx = 0, my = 0;
  for (const auto& p : points) {
    mx += p.x;
    my += p.y;
  }
  mx /= static_cast<double>(points.size());
  my /= static_cast<double>(points.size());
  double sxy = 0, sxx = 0;
  for (const auto& p : points) {
    sxy += (p.x - mx) * (p.y - my);
    sxx += (p.x - mx) * (p.x - mx);
  }
  const double slope = sxx > 0 ? sxy / sxx : 1.0;
  return {my - slope * mx, slope};
}

Aligner::Aligner(const cv_sources* sources) : sources_(sources), reader_(std::make_unique<Reader>(sources)) {}
Aligner::~Aligner() = default;
Aligner::Aligner(Aligner&&) noexcept = default;

const std::vector<float>* Aligner::envelope(std::uint32_t slot) const {
  auto it = envelopes_.find(slot);
  return it == envelopes_.end() ? nullptr : &it->second;
}

cv_status Aligner::add(std::uint32_t slot) {
  const std::int64_t frames = cv_sources_frames(sources_, slot);
  const std::uint32_t channels = cv_sources_channels(sources_, slot);
  if (frames <= 0 || channels == 0) return CV_ERR_ARGUMENT;
  std::vector<float> levels;
  if (frames >= kBlock) {
    levels.reserve(static_cast<std::size_t>(frames / kBlock));
    buffer_.resize(static_cast<std::size_t>(channels) * kChunk);
    for (std::int64_t s = 0;; s += kChunk) {
      const std::int64_t n = std::min(kChunk, frames - s);
      if (!reader_->read(slot, s, static_cast<std::uint32_t>(n), buffer_.data())) return CV_ERR_IO;
      for (std::int64_t b = 0; b + kBlock <= n; b += kBlock) {
        double sum = 0;
        const float* p = buffer_.data() + b * channels;
        for (std::int64_t i = 0; i < kBlock * channels; ++i) sum += static_cast<double>(p[i]) * p[i];
        levels.push_back(static_cast<float>(10.0 * std::log10(sum / static_cast<double>(kBlock * channels) + 1e-12)));
      }
      if (frames < s + kChunk + kBlock) break;
    }
  }
  const std::size_t n = levels.size();
  std::vector<float> onset(n, 0.0f);
  if (n >= 2) {
    const float gate = rank_value(levels, n / 5) + 6.0f;
    for (std::size_t i = 1; i < n; ++i)
      onset[i] = std::max(std::max(levels[i], gate) - std::max(levels[i - 1], gate), 0.0f);
    double sum = 0, squares = 0;
    for (float v : onset) {
      sum += v;
      squares += static_cast<double>(v) * v;
    }
    const double mean = sum / static_cast<double>(n);
    const double variance = squares / static_cast<double>(n) - mean * mean;
    const double deviation = variance > 0 ? std::sqrt(variance) : 0;
    for (auto& v : onset) v = variance > 0 ? static_cast<float>((v - mean) / deviation) : 0.0f;
  }
  envelopes_[slot] = std::move(onset);
  return CV_OK;
}

bool Aligner::fine(std::uint32_t slot, std::int64_t first, std::vector<float>& mono) {
  const std::uint32_t channels = std::max<std::uint32_t>(cv_sources_channels(sources_, slot), 1);
  buffer_.resize(static_cast<std::size_t>(kStretch) * channels);
  if (!reader_->read(slot, first, static_cast<std::uint32_t>(kStretch), buffer_.data())) return false;
  const std::vector<double>& hann = stretch_window();
  mono.resize(static_cast<std::size_t>(kStretch));
  for (std::int64_t l = 0; l < kStretch; ++l) {
    float sum = 0;
    for (std::uint32_t c = 0; c < channels; ++c) sum += buffer_[static_cast<std::size_t>(l) * channels + c];
    mono[static_cast<std::size_t>(l)] =
        static_cast<float>(sum / static_cast<float>(channels) * hann[static_cast<std::size_t>(l)]);
  }
  return true;
}

cv_status Aligner::pair(std::uint32_t a, std::uint32_t b, cv_alignment& out) {
  out = cv_alignment{0.0, 1.0, 0, false};
  const auto* pa = envelope(a);
  const auto* pb = envelope(b);
  if (pa == nullptr || pb == nullptr) return CV_ERR_ARGUMENT;
  const std::vector<float>& ea = *pa;
  const std::vector<float>& eb = *pb;
  const auto na = static_cast<std::int64_t>(ea.size());
  const auto nb = static_cast<std::int64_t>(eb.size());
  if (na < kMinimumBlocks || nb < kMinimumBlocks) return CV_OK;

  // Coarse lag over the whole envelopes.
  std::int64_t best = 0;
  {
    if (!coarse_ || coarse_->size() < na + nb || coarse_->size() >= 2 * (na + nb))
      coarse_ = std::make_unique<Correlator>(na + nb);
    Correlator& coarse = *coarse_;
    const std::int64_t N = coarse.size();
    std::fill(std::copy(ea.begin(), ea.end(), coarse.first()), coarse.first() + N, 0.0f);
    std::fill(std::copy(eb.begin(), eb.end(), coarse.second()), coarse.second() + N, 0.0f);
    const float* r = coarse.correlate(false);
    std::vector<float>& values = coarseValues_;
    std::vector<std::int64_t>& lags = coarseLags_;
    values.clear();
    lags.clear();
    values.reserve(static_cast<std::size_t>(na + nb));
    lags.reserve(static_cast<std::size_t>(na + nb));
    double peak = -1e300;
    for (std::int64_t L = 1 - na; L <= nb - 1; ++L) {
      const std::int64_t overlap = std::min(nb - L, na) - std::max<std::int64_t>(-L, 0);
      if (overlap < kMinimumBlocks) continue;
      const float v = r[L >= 0 ? L : N + L];
      values.push_back(v);
      lags.push_back(L);
      if (v > peak) {
        peak = v;
        best = L;
      }
    }
    if (values.empty()) return CV_OK;
    const auto [median, sigma] = median_sigma(values, ranked_, deviations_);
    if (!(sigma > 0) || (peak - median) / sigma < 9) return CV_OK;
    double second = -1e300;
    for (std::size_t i = 0; i < lags.size(); ++i)
      if (std::llabs(lags[i] - best) >= 101) second = std::max(second, static_cast<double>(values[i]));
    if (second > 0 && peak / second < 1.25) return CV_OK;
  }

  // Coarse points along the overlap.
  const std::int64_t start = std::max<std::int64_t>(-best, 0);
  const std::int64_t D = std::min(nb - best, na) - start;
  const std::int64_t K = D < 6000 ? 4 : std::min<std::int64_t>(D / 1500, 24);
  const std::int64_t W = std::min<std::int64_t>(D / K, 3000);
  const std::int64_t H = W / 2;
  const auto X = static_cast<std::int64_t>(std::ceil(static_cast<double>(D) * 0.0003));
  const std::int64_t lowLag = best - X - 50;
  const std::int64_t lagCount = 2 * X + 101;
  std::vector<LinePoint> points;
  std::vector<float> values(static_cast<std::size_t>(lagCount));
  std::vector<double> sums(static_cast<std::size_t>(lagCount));
  for (std::int64_t i = 0; i < K; ++i) {
    const std::int64_t c = D * (2 * i + 1) / (2 * K);
    const std::int64_t w0 = start + c - H;
    const std::int64_t highLag = lowLag + lagCount - 1;
    if (w0 >= 0 && w0 >= -lowLag && w0 + W <= na && w0 + W <= nb - highLag) {
      // Every lag sums over the whole window: one running sum per lag, each still added in
      // the order of the samples, so that the sums stay the same to the bit.
      std::fill(sums.begin(), sums.end(), 0.0);
      std::int64_t n = w0;
      for (; n + 4 <= w0 + W; n += 4) {
        const double x0 = ea[n], x1 = ea[n + 1], x2 = ea[n + 2], x3 = ea[n + 3];
        const float* y = eb.data() + n + lowLag;
        for (std::int64_t k = 0; k < lagCount; ++k) {
          double sum = sums[static_cast<std::size_t>(k)];
          sum += x0 * y[k];
          sum += x1 * y[k + 1];
          sum += x2 * y[k + 2];
          sum += x3 * y[k + 3];
          sums[static_cast<std::size_t>(k)] = sum;
        }
      }
      for (; n < w0 + W; ++n) {
        const double x = ea[n];
        const float* y = eb.data() + n + lowLag;
        for (std::int64_t k = 0; k < lagCount; ++k) sums[static_cast<std::size_t>(k)] += x * y[k];
      }
      for (std::int64_t k = 0; k < lagCount; ++k)
        values[static_cast<std::size_t>(k)] = static_cast<float>(sums[static_cast<std::size_t>(k)]);
    } else {
      for (std::int64_t k = 0; k < lagCount; ++k) {
        const std::int64_t lag = lowLag + k;
        const std::int64_t from = std::max({w0, std::int64_t{0}, -lag});
        const std::int64_t to = std::min({w0 + W, na, nb - lag});
        double sum = 0;
        for (std::int64_t n = from; n < to; ++n) sum += static_cast<double>(ea[n]) * eb[n + lag];
        values[static_cast<std::size_t>(k)] = static_cast<float>(sum);
      }
    }
    std::size_t p = 0;
    for (std::size_t k = 1; k < values.size(); ++k)
      if (values[k] > values[p]) p = k;
    const auto [median, sigma] = median_sigma(values, ranked_, deviations_);
    if (!(sigma > 0) || (values[p] - median) / sigma < 6) continue;
    double delta = 0;
    if (p > 0 && p + 1 < values.size()) delta = parabola(values[p - 1], values[p], values[p + 1]);
    const double x = static_cast<double>(start + c);
    points.push_back({x, x + static_cast<double>(lowLag) + static_cast<double>(p) + delta});
  }
  if (points.size() < 2) return CV_OK;
  const auto [b0, s0] = robust_line(points);

  // Fine measurements on the audio itself.
  if (!fine_) fine_ = std::make_unique<Correlator>(kFineSize);
  Correlator& correlator = *fine_;
  std::vector<LinePoint> measured;
  std::vector<float>& monoA = monoA_;
  std::vector<float>& monoB = monoB_;
  for (const auto& point : points) {
    if (std::fabs(point.y - (b0 + s0 * point.x)) > 3) continue;
    const auto j = static_cast<std::int64_t>(point.x);
    const std::int64_t lag = round_away(point.y - point.x);
    std::int64_t centre = j;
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
    const std::int64_t tb = round_away(static_cast<double>(kBlock) * b0 + s0 * static_cast<double>(ta));
    if (!fine(a, ta - kStretch / 2, monoA) || !fine(b, tb - kStretch / 2, monoB)) {
      out = cv_alignment{0.0, 1.0, 0, false};
      return CV_ERR_IO;
    }
    std::fill(std::copy(monoA.begin(), monoA.end(), correlator.first()), correlator.first() + kFineSize, 0.0f);
    std::fill(std::copy(monoB.begin(), monoB.end(), correlator.second()), correlator.second() + kFineSize, 0.0f);
    const float* r = correlator.correlate(true, 1.0 / 600.0, 1.0 / 6.0);
    // Lags of at most a quarter of the length, either side.
    auto at = [&](std::int64_t k) { return r[k >= 0 ? k : kFineSize + k]; };
    std::int64_t q = -1200;
    float peak = at(q);
    for (std::int64_t k = -1199; k <= 1200; ++k)
      if (at(k) > peak) {
        q = k;
        peak = at(k);
      }
    double noise = 0;
    for (std::int64_t k = 2400; k <= 11999; ++k) {
      const float ahead = r[k];
      const float behind = r[kFineSize - k];
      noise += static_cast<double>(ahead) * ahead + static_cast<double>(behind) * behind;
    }
    noise /= 19200.0;
    if (!(noise > 0) || !(8 * std::sqrt(noise) < at(q))) continue;
    const double delta = parabola(at(q - 1), at(q), at(q + 1));
    measured.push_back({static_cast<double>(ta), static_cast<double>(tb + q) + delta});
  }

  const auto [lineB, lineS] = robust_line(measured);
  std::vector<LinePoint> kept;
  for (const auto& m : measured)
    if (std::fabs(m.y - (lineB + lineS * m.x)) <= 240) kept.push_back(m);
  if (kept.size() < 2) return CV_OK;
  const auto [offset, speed] = least_squares(kept);
  if (std::fabs(speed - 1) > 0.0003) return CV_OK;
  out = cv_alignment{offset, speed, static_cast<std::int32_t>(kept.size()), true};
  return CV_OK;
}

}  // namespace cv

struct cv_aligner {
  cv::Aligner aligner;
};

extern "C" {

cv_aligner* cv_aligner_create(const cv_sources* sources) {
  try {
    return new cv_aligner{cv::Aligner(sources)};
  } catch (...) {
    return nullptr;  // memory ran out
  }
}

void cv_aligner_destroy(cv_aligner* aligner) { delete aligner; }

cv_status cv_aligner_add(cv_aligner* aligner, uint32_t slot) {
  try {
    if (aligner == nullptr) return CV_ERR_ARGUMENT;
    return aligner->aligner.add(slot);
  } catch (...) {
    return CV_ERR_IO;
  }
}

cv_status cv_aligner_pair(cv_aligner* aligner, uint32_t a, uint32_t b, cv_alignment* out) {
  try {
    cv_alignment local{};
    cv_alignment& result = out != nullptr ? *out : local;
    if (aligner == nullptr) {
      result = cv_alignment{0.0, 1.0, 0, false};
      return CV_ERR_ARGUMENT;
    }
    return aligner->aligner.pair(a, b, result);
  } catch (...) {
    return CV_ERR_IO;
  }
}
}
