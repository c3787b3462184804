/*
 * Finds the straight line that maps sample positions of one recording to those of another. Each
 * slot is first reduced to an envelope of level rises, one value per 480 samples, and a pair can
 * only be measured once both envelopes are stored. Correlating whole envelopes gives one lag,
 * windows along the overlap refine it to a line in blocks, and short stretches of audio around
 * that line give points in samples for the final fit. Each stage can give up, which leaves the
 * result marked as not found. Scratch buffers are members, so one aligner must serve one call at a
 * time.
 */
#include "measure/Aligner.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

#include "measure/Correlator.hpp"
#include "measure/Rank.hpp"
#include "measure/SideBySide.hpp"

namespace cv {
namespace {

constexpr std::int64_t kBlock = 480;
// A whole number of blocks (100), so that no block straddles two reads.
constexpr std::int64_t kChunk = 48000;
// 20 seconds of blocks, demanded of each envelope and of the overlap at each lag considered.
constexpr std::int64_t kMinimumBlocks = 2000;
constexpr std::int64_t kStretch = 131072;
// Twice a stretch: the zero half keeps the circular correlation from wrapping one stretch's end
// onto the other's start.
constexpr std::int64_t kFineSize = 262144;
constexpr std::size_t kThreads = 4;  // at most, for the windows and stretches of one pair

// Takes the list by value because nth_element reorders it. The index must be below the size; size
// / 2 gives the upper middle of an even count, so 3 for {1, 2, 3, 4}.
template <class T>
T rank_value(std::vector<T> values, std::size_t index) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

// Median and robust sigma (1.4826 × median absolute deviation) of a list; `ranked` and
// `deviations` are reused storage.
std::pair<double, double> median_sigma(const std::vector<float>& values, RankScratch<float>& ranked,
                                       std::vector<double>& deviations, RankScratch<double>& rankedDeviations) {
  const std::size_t k = values.size();
  // A sigma of 0 makes the callers reject the peak, so an empty list needs no case of its own
  // there.
  if (k == 0) return {0, 0};
  const double median = ranked_at(values, k / 2, ranked);
  deviations.resize(k);
  for (std::size_t i = 0; i < k; ++i) deviations[i] = std::fabs(static_cast<double>(values[i]) - median);
  const double mad = ranked_at(deviations, k / 2, rankedDeviations);
  return {median, 1.4826 * mad};
}

// Offset of the vertex of a parabola through three neighbouring values, relative to the middle
// one. For 1, 4, 3 the curvature is -4 and the offset 0.5 * (1 - 3) / -4 = 0.25, towards the
// larger neighbour. Without a true maximum, or with a NaN, it gives 0.
double parabola(double before, double peak, double after) {
  const double c2 = before - 2 * peak + after;
  if (!(c2 < 0)) return 0;
  return std::clamp(0.5 * (before - after) / c2, -0.5, 0.5);
}

std::int64_t round_away(double v) { return static_cast<std::int64_t>(std::round(v)); }

// The Hann window over one stretch, computed once.
const std::vector<double>& stretch_window() {
  // Several worker threads may ask first at the same moment; a local static is still initialised
  // only once, and afterwards it is only read.
  static const std::vector<double> window = [] {
    std::vector<double> w(static_cast<std::size_t>(kStretch));
    for (std::int64_t l = 0; l < kStretch; ++l)
      w[static_cast<std::size_t>(l)] =
          0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(l) + 0.5) / kStretch);
    return w;
  }();
  return window;
}

// Two doubles in one vector register (SSE2 on plain x86-64); no fused multiply-add, so each
// lane rounds as a scalar would.
using Doubles = double __attribute__((vector_size(16)));
using Floats = float __attribute__((vector_size(8)));

// Copies through memcpy because the address can be any float, not just one aligned to a pair.
Doubles doubles(const float* at) {
  Floats f;
  std::memcpy(&f, at, sizeof f);
  return __builtin_convertvector(f, Doubles);
}

}  // namespace

// Takes the median slope over all pairs, then the median intercept for it, so a few stray points
// hardly move the line. (0, 5), (10, 15), (20, 26) have slopes 1, 1.05 and 1.1 and intercepts 5,
// 4.5 and 5, which gives (5, 1.05). Pairs with equal x are skipped, as they would divide by zero;
// with no slope left it is taken as 1.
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

// Unlike robust_line, every point pulls on the result, so pair() removes outliers first. Where all
// x are equal the slope falls back to 1 and the line passes through the mean.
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
// Defaulted here rather than in the header, where Worker and Correlator are only declared:
// destroying their unique_ptrs needs the complete types.
Aligner::~Aligner() = default;
Aligner::Aligner(Aligner&&) noexcept = default;

// The pointer stays valid while other slots are added, since map entries don't move; it is null
// for a slot without an envelope.
const std::vector<float>* Aligner::envelope(std::uint32_t slot) const {
  auto it = envelopes_.find(slot);
  return it == envelopes_.end() ? nullptr : &it->second;
}

// Turns a slot into its envelope: block levels in dB, their rises above a gate, then zero mean and
// unit variance. A slot shorter than one block succeeds with an empty envelope, which pair()
// reports as not found. A failed read leaves any earlier envelope of the slot as it was.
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
        // The added 1e-12 puts digital silence at -120 dB instead of minus infinity.
        levels.push_back(static_cast<float>(10.0 * std::log10(sum / static_cast<double>(kBlock * channels) + 1e-12)));
      }
      // Stops when the next chunk would not hold a full block: 48300 frames need one read, and the
      // last 300 are dropped.
      if (frames < s + kChunk + kBlock) break;
    }
  }
  const std::size_t n = levels.size();
  std::vector<float> onset(n, 0.0f);
  if (n >= 2) {
    // The gate sits 6 dB above the level at the 20th percentile, and quieter blocks are lifted to
    // it, so movement in the background counts as no rise. With the gate at -54, a step from -60
    // to -40 gives 14, and a fall gives 0.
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
    // A constant envelope has no deviation to divide by and becomes all zeros. Otherwise blocks
    // without a rise end up below zero.
    for (auto& v : onset) v = variance > 0 ? static_cast<float>((v - mean) / deviation) : 0.0f;
  }
  envelopes_[slot] = std::move(onset);
  return CV_OK;
}

// One per thread index, so that workers share no buffers and need no lock beyond the one around
// the reader.
struct Aligner::Worker {
  Correlator correlator{kFineSize};
  std::vector<float> buffer;  // a stretch as read, interleaved
  std::vector<double> sums;   // a coarse window's sums by lag
  std::vector<float> values;
  RankScratch<float> ranked;
  std::vector<double> deviations;
  RankScratch<double> rankedDeviations;
};

bool Aligner::fine(std::uint32_t slot, std::int64_t first, Worker& worker, float* mono) {
  std::uint32_t channels = 1;
  {
    // The lock covers only the use of the shared reader, which fills this worker's own buffer;
    // mixing and windowing run in parallel after it.
    std::lock_guard held(*reading_);
    channels = std::max<std::uint32_t>(cv_sources_channels(sources_, slot), 1);
    worker.buffer.resize(static_cast<std::size_t>(kStretch) * channels);
    if (!reader_->read(slot, first, static_cast<std::uint32_t>(kStretch), worker.buffer.data())) return false;
  }
  // Two samples side by side: each lane sums its frame's channels in order, divides by
  // their count and takes the window in double precision, as one sample alone would.
  const float* buffer = worker.buffer.data();
  const double* hann = stretch_window().data();
  const float count = static_cast<float>(channels);
  for (std::int64_t l = 0; l < kStretch; l += 2) {
    const float* frame = buffer + static_cast<std::size_t>(l) * channels;
    Floats sum = {0.0f, 0.0f};
    // The first lane takes channel c of frame l, the second the same channel of frame l + 1, one
    // frame further on in the interleaved buffer.
    for (std::uint32_t c = 0; c < channels; ++c) sum += Floats{frame[c], frame[channels + c]};
    Doubles w;
    std::memcpy(&w, hann + l, sizeof w);
    const Floats windowed = __builtin_convertvector(__builtin_convertvector(sum / count, Doubles) * w, Floats);
    std::memcpy(mono + l, &windowed, sizeof windowed);
  }
  return true;
}

// Correlates the whole envelopes and returns the lag L at which block n of the first matches block
// n + L of the second. It wants a peak that stands far above the typical value and has no close
// rival elsewhere.
std::optional<std::int64_t> Aligner::coarseLag(const std::vector<float>& ea, const std::vector<float>& eb) {
  const auto na = static_cast<std::int64_t>(ea.size());
  const auto nb = static_cast<std::int64_t>(eb.size());
  // At least na + nb points give each lag from 1 - na to nb - 1 an entry of its own. A correlator
  // of twice that or more is replaced too, so one long pair doesn't slow down later short ones.
  if (!coarse_ || coarse_->size() < na + nb || coarse_->size() >= 2 * (na + nb))
    coarse_ = std::make_unique<Correlator>(na + nb, /*sideBySide=*/true);
  Correlator& coarse = *coarse_;
  const std::int64_t N = coarse.size();
  // The correlator is reused, so the rest behind each envelope must be cleared of the previous
  // pair's values.
  std::fill(std::copy(ea.begin(), ea.end(), coarse.first()), coarse.first() + N, 0.0f);
  std::fill(std::copy(eb.begin(), eb.end(), coarse.second()), coarse.second() + N, 0.0f);
  const float* r = coarse.correlate(false);
  // The lags whose overlap holds enough blocks form one run, from `low` up.
  const std::int64_t low = std::max(1 - na, kMinimumBlocks - na);
  // With na = 3000 and nb = 5000 the lags run from -1000 to 3000, and at either end exactly 2000
  // blocks overlap.
  const std::int64_t high = std::min(nb - 1, nb - kMinimumBlocks);
  if (low > high) return std::nullopt;
  std::vector<float>& values = coarseValues_;
  values.resize(static_cast<std::size_t>(high - low + 1));
  double peak = -1e300;
  std::int64_t best = 0;
  for (std::int64_t L = low; L <= high; ++L) {
    // Negative lags sit at the end of the circular result: with N = 8192, lag -3 is at index 8189.
    const float v = r[L >= 0 ? L : N + L];
    values[static_cast<std::size_t>(L - low)] = v;
    if (v > peak) {
      peak = v;
      best = L;
    }
  }
  const auto [median, sigma] = median_sigma(values, ranked_, deviations_, rankedDeviations_);
  // The inverse FFT is not scaled, so peaks are judged by ratios only. The negated comparison also
  // turns away a sigma that is NaN.
  if (!(sigma > 0) || (peak - median) / sigma < 9) return std::nullopt;
  // The best rival at least 101 blocks away, so that the peak's own flanks don't count. A peak of
  // 100 passes against a rival of 80 but not against 85.
  double second = -1e300;
  for (std::int64_t L = low; L <= high; ++L)
    if (std::llabs(L - best) >= 101)
      second = std::max(second, static_cast<double>(values[static_cast<std::size_t>(L - low)]));
  if (second > 0 && peak / second < 1.25) return std::nullopt;
  return best;
}

namespace {

// The windows of the coarse points along the overlap of a lag.
struct Windows {
  std::int64_t na, nb;
  std::int64_t start;    // the overlap's first block in the first envelope
  std::int64_t D;        // the overlap's length
  std::int64_t K, W, H;  // windows, their length and half of it
  std::int64_t lowLag;   // the lags searched: lowLag and lagCount - 1 above
  std::int64_t lagCount;

  // Lays the windows out over the overlap. With D = 25000 there are K = 16 windows of W = 1562
  // blocks; X is ceil(7.5) = 8, so 117 lags from best - 58 to best + 58 are searched. X leaves
  // room for a drift of 0.0003 over the overlap, the same limit pair() sets on the final speed, so
  // the two belong together.
  Windows(std::int64_t a, std::int64_t b, std::int64_t best) : na(a), nb(b) {
    start = std::max<std::int64_t>(-best, 0);
    D = std::min(nb - best, na) - start;
    K = D < 6000 ? 4 : std::min<std::int64_t>(D / 1500, 24);
    W = std::min<std::int64_t>(D / K, 3000);
    H = W / 2;
    const auto X = static_cast<std::int64_t>(std::ceil(static_cast<double>(D) * 0.0003));
    lowLag = best - X - 50;
    lagCount = 2 * X + 101;
  }
  // The middle of the i-th of K equal parts of the overlap, counted from its start.
  std::int64_t centre(std::int64_t i) const { return D * (2 * i + 1) / (2 * K); }
};

// The sum over window `w0` of the first envelope times the second at each lag, into `values`.
void window_sums(const std::vector<float>& ea, const std::vector<float>& eb, const Windows& g, std::int64_t w0,
                 std::vector<double>& sums, std::vector<float>& values) {
  const std::int64_t lagCount = g.lagCount, lowLag = g.lowLag, W = g.W;
  values.resize(static_cast<std::size_t>(lagCount));
  const std::int64_t highLag = lowLag + lagCount - 1;
  // Holds only if the window lies inside the first envelope and, shifted by the lowest and the
  // highest lag, inside the second. The loops below do no bounds checks and rely on this.
  if (w0 >= 0 && w0 >= -lowLag && w0 + W <= g.na && w0 + W <= g.nb - highLag) {
    // Every lag sums over the whole window: one running sum per lag, each still added in
    // the order of the samples, so that the sums stay the same to the bit.
    // Neighbouring lags go side by side in vector lanes, each lane with the operations of
    // one lag in their order.
    sums.assign(static_cast<std::size_t>(lagCount), 0.0);
    // lagCount is 2 * X + 101 and so odd, which leaves one last lag for the scalar loop.
    const std::int64_t lanes = lagCount / 2 * 2;
    std::int64_t n = w0;
    for (; n + 4 <= w0 + W; n += 4) {
      const double x0 = ea[n], x1 = ea[n + 1], x2 = ea[n + 2], x3 = ea[n + 3];
      const float* y = eb.data() + n + lowLag;
      for (std::int64_t k = 0; k < lanes; k += 2) {
        Doubles sum;
        std::memcpy(&sum, &sums[static_cast<std::size_t>(k)], sizeof sum);
        sum += x0 * doubles(y + k);
        sum += x1 * doubles(y + k + 1);
        sum += x2 * doubles(y + k + 2);
        sum += x3 * doubles(y + k + 3);
        std::memcpy(&sums[static_cast<std::size_t>(k)], &sum, sizeof sum);
      }
      for (std::int64_t k = lanes; k < lagCount; ++k) {
        double sum = sums[static_cast<std::size_t>(k)];
        sum += x0 * y[k];
        sum += x1 * y[k + 1];
        sum += x2 * y[k + 2];
        sum += x3 * y[k + 3];
        sums[static_cast<std::size_t>(k)] = sum;
      }
    }
    // Up to three blocks remain when W is not a multiple of 4.
    for (; n < w0 + W; ++n) {
      const double x = ea[n];
      const float* y = eb.data() + n + lowLag;
      for (std::int64_t k = 0; k < lagCount; ++k) sums[static_cast<std::size_t>(k)] += x * y[k];
    }
    for (std::int64_t k = 0; k < lagCount; ++k)
      values[static_cast<std::size_t>(k)] = static_cast<float>(sums[static_cast<std::size_t>(k)]);
    return;
  }
  for (std::int64_t k = 0; k < lagCount; ++k) {
    const std::int64_t lag = lowLag + k;
    // Near the ends each lag sums only the blocks both envelopes have; if there are none, its
    // value is 0.
    const std::int64_t from = std::max({w0, std::int64_t{0}, -lag});
    const std::int64_t to = std::min({w0 + W, g.na, g.nb - lag});
    double sum = 0;
    for (std::int64_t n = from; n < to; ++n) sum += static_cast<double>(ea[n]) * eb[n + lag];
    values[static_cast<std::size_t>(k)] = static_cast<float>(sum);
  }
}

// The block in a window around `j` where both envelopes' onsets are strongest.
std::int64_t strongest(const std::vector<float>& ea, const std::vector<float>& eb, const Windows& g, std::int64_t j,
                       std::int64_t lag) {
  std::int64_t centre = j;
  // 273 blocks are 131040 samples, just under one stretch, so the energy is taken over nearly the
  // audio that will be read. If no such run fits, the centre stays at j.
  const std::int64_t l0 = std::max(std::max<std::int64_t>(-lag, 0), j - g.H);
  const std::int64_t last = j + (g.W - g.H) - 273;
  if (l0 <= last && l0 + 273 <= g.na && l0 + lag + 273 <= g.nb) {
    double bestEnergy = -1;
    for (std::int64_t l = l0;; l += 10) {
      double energy = 0;
      // Negative values mark blocks without a rise; unclipped, two of them would multiply to a
      // false gain.
      for (std::int64_t u = l; u < l + 273; ++u)
        energy += static_cast<double>(std::max(ea[u], 0.0f)) * std::max(eb[u + lag], 0.0f);
      if (energy > bestEnergy) {
        bestEnergy = energy;
        centre = l + 136;
      }
      if (!(l + 10 <= last && l + 10 + 273 <= g.na && l + 10 + 273 + lag <= g.nb)) break;
    }
  }
  return centre;
}

// The fine lag of a correlated pair of stretches, or nothing where its peak is not clear.
std::optional<double> fine_lag(const float* r) {
  // Lags of at most a quarter of the length, either side.
  auto at = [&](std::int64_t k) { return r[k >= 0 ? k : kFineSize + k]; };
  // Searches 1200 samples either side, which is 25 ms or 2.5 blocks around the position the coarse
  // line predicts.
  std::int64_t q = -1200;
  float peak = at(q);
  for (std::int64_t k = -1199; k <= 1200; ++k)
    if (at(k) > peak) {
      q = k;
      peak = at(k);
    }
  // Mean square over the 9600 lags on each side from 2400 to 11999, far enough out to miss the
  // peak's flanks. The peak must exceed 8 times its root.
  double noise = 0;
  for (std::int64_t k = 2400; k <= 11999; ++k) {
    const float ahead = r[k];
    const float behind = r[kFineSize - k];
    noise += static_cast<double>(ahead) * ahead + static_cast<double>(behind) * behind;
  }
  noise /= 19200.0;
  if (!(noise > 0) || !(8 * std::sqrt(noise) < at(q))) return std::nullopt;
  return static_cast<double>(q) + parabola(at(q - 1), at(q), at(q + 1));
}

}  // namespace

cv_status Aligner::pair(std::uint32_t a, std::uint32_t b, cv_alignment& out) {
  // Set before any return: where the recordings can't be matched, the status is still CV_OK and
  // only the final false tells the caller.
  out = cv_alignment{0.0, 1.0, 0, false};
  const auto* pa = envelope(a);
  const auto* pb = envelope(b);
  if (pa == nullptr || pb == nullptr) return CV_ERR_ARGUMENT;
  const std::vector<float>& ea = *pa;
  const std::vector<float>& eb = *pb;
  const auto na = static_cast<std::int64_t>(ea.size());
  const auto nb = static_cast<std::int64_t>(eb.size());
  if (na < kMinimumBlocks || nb < kMinimumBlocks) return CV_OK;

  const std::optional<std::int64_t> best = coarseLag(ea, eb);
  if (!best) return CV_OK;

  // Every window and every stretch is measured on its own, side by side on a few threads,
  // each with scratch state of its own; their results are kept by index, in order.
  const std::size_t threads = usable_threads(kThreads);
  while (workers_.size() < threads) workers_.push_back(std::make_unique<Worker>());

  // Coarse points along the overlap.
  const Windows g(na, nb, *best);
  // Each task writes only its own element, so no lock is needed and the points keep their order
  // whichever thread finishes first.
  std::vector<std::optional<LinePoint>> found(static_cast<std::size_t>(g.K));
  side_by_side(found.size(), threads, [&](std::size_t i, std::size_t w) {
    Worker& worker = *workers_[w];
    const std::int64_t c = g.centre(static_cast<std::int64_t>(i));
    window_sums(ea, eb, g, g.start + c - g.H, worker.sums, worker.values);
    const std::vector<float>& values = worker.values;
    std::size_t p = 0;
    for (std::size_t k = 1; k < values.size(); ++k)
      if (values[k] > values[p]) p = k;
    const auto [median, sigma] = median_sigma(values, worker.ranked, worker.deviations, worker.rankedDeviations);
    if (!(sigma > 0) || (values[p] - median) / sigma < 6) return;
    double delta = 0;
    // A peak on the edge of the searched lags lacks a neighbour and keeps its whole-block lag.
    if (p > 0 && p + 1 < values.size()) delta = parabola(values[p - 1], values[p], values[p + 1]);
    const double x = static_cast<double>(g.start + c);
    // y is the block of the second envelope that matches block x of the first: x = 5000, lowLag =
    // 100, p = 58 and delta = 0.25 give 5158.25.
    found[i] = LinePoint{x, x + static_cast<double>(g.lowLag) + static_cast<double>(p) + delta};
  });
  std::vector<LinePoint> points;
  for (const auto& point : found)
    if (point) points.push_back(*point);
  if (points.size() < 2) return CV_OK;
  const auto [b0, s0] = robust_line(points);

  // Fine measurements on the audio itself, at the points on the coarse line.
  struct Stretches {
    std::int64_t ta, tb;
  };
  std::vector<Stretches> stretches;
  for (const auto& point : points) {
    // Points more than 3 blocks off the coarse line are taken for false peaks and get no fine
    // measurement.
    if (std::fabs(point.y - (b0 + s0 * point.x)) > 3) continue;
    const std::int64_t centre = strongest(ea, eb, g, static_cast<std::int64_t>(point.x), round_away(point.y - point.x));
    const std::int64_t ta = kBlock * centre;
    // Carries the line from blocks to samples: only the intercept is scaled, since ta is in
    // samples already. b0 = 158.5, s0 = 1 and centre 5000 give ta = 2400000 and tb = 2476080.
    const std::int64_t tb = round_away(static_cast<double>(kBlock) * b0 + s0 * static_cast<double>(ta));
    stretches.push_back({ta, tb});
  }
  std::vector<std::optional<LinePoint>> fineFound(stretches.size());
  // One failed read makes the tasks that follow return at once, and the whole pair then fails with
  // CV_ERR_IO.
  std::atomic<bool> unreadable{false};
  side_by_side(stretches.size(), threads, [&](std::size_t i, std::size_t w) {
    if (unreadable) return;
    Worker& worker = *workers_[w];
    Correlator& correlator = worker.correlator;
    const auto [ta, tb] = stretches[i];
    // The stretches fill the first half of the correlator's inputs; the rest stays zero.
    if (!fine(a, ta - kStretch / 2, worker, correlator.first()) ||
        !fine(b, tb - kStretch / 2, worker, correlator.second())) {
      unreadable = true;
      return;
    }
    // The band is in cycles per sample; at 48 kHz it runs from 80 Hz to 8 kHz.
    const std::optional<double> lag = fine_lag(correlator.correlate(true, 1.0 / 600.0, 1.0 / 6.0));
    // Both stretches start half a stretch before their centres, so the measured lag is exactly the
    // correction to tb.
    if (lag) fineFound[i] = LinePoint{static_cast<double>(ta), static_cast<double>(tb) + *lag};
  });
  if (unreadable) {
    out = cv_alignment{0.0, 1.0, 0, false};
    return CV_ERR_IO;
  }
  std::vector<LinePoint> measured;
  for (const auto& point : fineFound)
    if (point) measured.push_back(*point);

  // The median line only picks the points to keep, those within 240 samples (5 ms) of it; least
  // squares then averages out their small errors. With nothing measured, the line is (0, 1) and
  // kept stays empty.
  const auto [lineB, lineS] = robust_line(measured);
  std::vector<LinePoint> kept;
  for (const auto& m : measured)
    if (std::fabs(m.y - (lineB + lineS * m.x)) <= 240) kept.push_back(m);
  if (kept.size() < 2) return CV_OK;
  const auto [offset, speed] = least_squares(kept);
  // A speed further than 0.03 % from 1 counts as a mismatch, so 1.0004 leaves the result as not
  // found.
  if (std::fabs(speed - 1) > 0.0003) return CV_OK;
  // Sample t of the first recording lies at offset + speed * t in the second.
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

// Anything thrown, running out of memory included, reaches the caller as CV_ERR_IO.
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
    // A null out is allowed: the result goes to a local and only the status is returned.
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
