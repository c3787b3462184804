/*
 * Measures a take sample by sample in blocks of 480, then turns the list of blocks into a gain
 * curve and two thresholds. add gathers filtered energies and closes each full block; finish
 * belongs after the last sample, since it ranks levels over the whole take. It separates speech
 * from the rest, builds a levelling gain and a separate cut for pauses and breaths, and joins the
 * two in dB.
 */
#include "voice/VoiceAnalysis.hpp"

#include <algorithm>
#include <cmath>

namespace cv {
namespace {

// Takes a copy because nth_element reorders, and the callers still need block order. The index
// must be below the size, so they check for an empty list first.
float rank(std::vector<float> values, std::size_t index) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

}  // namespace

VoiceAnalysis::VoiceAnalysis(std::int64_t frames) {
  const auto blocks = static_cast<std::size_t>(std::max<std::int64_t>(frames, 0) / 480 + 1);
  levels.reserve(blocks);
  brightness.reserve(blocks);
  sibilance.reserve(blocks);
}

void VoiceAnalysis::add(double x) {
  const double k = kHighPass_(kShelf_(x));
  const double h2 = bright_(x);
  const double h4 = sibilant_(x);
  sums_[0] += k * k;
  sums_[1] += x * x;
  sums_[2] += h2 * h2;
  sums_[3] += h4 * h4;
  if (++count_ == 480) closeBlock(480);
}

void VoiceAnalysis::closeBlock(double count) {
  // Dividing by the real count keeps a short last block from reading as quieter than it is.
  const double meanK = sums_[0] / count;
  levels.push_back(meanK > 1e-20 ? static_cast<float>(10.0 * std::log10(meanK)) : -200.0f);
  brightness.push_back(sums_[1] > 1e-20 ? static_cast<float>(sums_[2] / sums_[1]) : 0.0f);
  const double meanS = sums_[3] / count;
  sibilance.push_back(meanS > 1e-20 ? static_cast<float>(10.0 * std::log10(meanS)) : -200.0f);
  sums_[0] = sums_[1] = sums_[2] = sums_[3] = 0;
  count_ = 0;
}

void VoiceAnalysis::finish(const VoiceAmounts& a) {
  if (count_ >= 1) closeBlock(static_cast<double>(count_));
  const std::size_t n = levels.size();
  const double S = a.speech / 100.0;
  if (n > 0) {
    floor = rank(levels, n / 10);
    top = rank(levels, 9 * n / 10);
  } else {
    floor = top = -200;
  }
  // Floor -70 and top -20 give -52.5. The 9 dB margin takes over when the range is narrow, and -60
  // keeps near-silence from counting as speech.
  threshold = std::max({floor + 0.35 * (top - floor), floor + 9, -60.0});
  std::vector<float> speechLevels, speechSibilance;
  std::vector<bool> isSpeech(n);
  for (std::size_t b = 0; b < n; ++b) {
    if (levels[b] > threshold) {
      isSpeech[b] = true;
      speechLevels.push_back(levels[b]);
      speechSibilance.push_back(sibilance[b]);
    }
  }
  const std::size_t k = speechLevels.size();
  speechLevel = n == 0 ? -200.0 : (k > 0 ? rank(speechLevels, k / 2) : top);
  const double E = speechLevel;
  deessThreshold = k > 0 ? rank(speechSibilance, k / 2) + 6.0 : 6.0;

  std::vector<double> lg(n, 0.0), rd(n, 0.0);
  if (a.level >= 1 && k >= 1) {
    std::vector<double> P(n + 1, 0.0), C(n + 1, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
      P[j + 1] = P[j] + (isSpeech[j] ? std::pow(10.0, levels[j] / 10.0) : 0.0);
      C[j + 1] = C[j] + (isSpeech[j] ? 1.0 : 0.0);
    }
    const double strength = std::min(a.level, 1000) / 1000.0;
    double w = E;
    for (std::size_t b = 0; b < n; ++b) {
      // Prefix sums give the mean speech power of up to 301 blocks by subtraction; a window
      // without speech keeps the previous w. For S -16, E -24, w -30 and level 500 the gain is 8 +
      // 0.5 * 6 = 11 dB.
      const std::size_t lo = b - std::min<std::size_t>(b, 150);
      const std::size_t hi = std::min(b + 151, n);
      const double c = C[hi] - C[lo];
      if (c >= 1) {
        const double mean = (P[hi] - P[lo]) / c;
        w = mean > 1e-20 ? 10.0 * std::log10(mean) : -200.0;
      }
      lg[b] = std::clamp(S - E, -30.0, 30.0) + strength * std::clamp(E - w, -12.0, 12.0);
    }
    // A block that is not speech takes its gain from the speech around it: in a straight line (in
    // dB) between the nearest speech blocks before and after it, the nearest one alone at the
    // take's ends. Near and inside a long pause the window holds only a sentence's quiet tail or
    // head, whose level would lift the pause's noise by up to 12 dB against the speech.
    std::size_t last = n;
    for (std::size_t b = 0; b < n; ++b) {
      if (!isSpeech[b]) continue;
      for (std::size_t j = last == n ? 0 : last + 1; j < b; ++j)
        lg[j] = last == n ? lg[b]
                          : lg[last] + (lg[b] - lg[last]) * static_cast<double>(j - last) / static_cast<double>(b - last);
      last = b;
    }
    for (std::size_t j = last + 1; j < n; ++j) lg[j] = lg[last];
  }
  if (a.room >= 1) {
    // With E at -20, a block at -36 lies 4 dB under the limit and asks for a cut of 8 dB; room 400
    // caps it at 6.
    for (std::size_t b = 0; b < n; ++b)
      if (levels[b] < E - 12) rd[b] -= std::min(2.0 * (E - 12 - levels[b]), a.room * 15.0 / 1000.0);
  }
  if (a.breaths >= 1) {
    auto qualifies = [&](std::size_t b) { return E - 12 > levels[b] && levels[b] > floor + 6 && brightness[b] > 0.3f; };
    for (std::size_t i = 0; i < n;) {
      if (!qualifies(i)) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < n && qualifies(j)) ++j;
      // Only runs of 150 ms to 1.5 s count as breaths; their cut adds to the one for room.
      if (j - i >= 15 && j - i <= 150)
        for (std::size_t b = i; b < j; ++b) rd[b] -= a.breaths * 20.0 / 1000.0;
      i = j;
    }
  }
  constexpr double kEase = 0.3934693402873666;
  std::vector<double> F(n), G(n);
  double f = 0;
  // Easing from both directions and taking the smaller cut keeps a lone cut within its own blocks:
  // 0, -10, -10, -10, 0 becomes about 0, -3.9, -6.3, -3.9, 0, so the speech beside it is not
  // dimmed.
  for (std::size_t b = 0; b < n; ++b) F[b] = f += (rd[b] - f) * kEase;
  f = 0;
  for (std::size_t b = n; b-- > 0;) G[b] = f += (rd[b] - f) * kEase;
  gainCurve.resize(n);
  for (std::size_t b = 0; b < n; ++b)
    gainCurve[b] = static_cast<float>(std::pow(10.0, (lg[b] + std::max(F[b], G[b])) / 20.0));
  compressThreshold = a.level >= 1 ? S - 3 : E - 3;
}

}  // namespace cv
