/*
 * Samples are split into channels, filtered in groups of eight frames and summed into energies of
 * 10-ms blocks (unweighted) and 100-ms blocks (K-weighted), while the peaks are tracked alongside.
 * The results are worked out from those two lists on demand, so they can be read in mid-stream and
 * adding can go on afterwards. Durations assume 48 kHz: 480 frames are 10 ms.
 */
#include "LoudnessMeter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Order.hpp"

namespace cv {
namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// Mean loudness over 400-ms windows that advance by 100 ms, gated twice: first at -70, then at 10
// below the loudness of what passed. Both means are taken over energies, not over decibels. Minus
// infinity means that there were fewer than four blocks or that no window passed.
double integrated_of(const std::vector<double>& blocks) {
  const std::size_t n = blocks.size();
  if (n < 4) return kMinusInfinity;
  std::vector<double> z;
  z.reserve(n - 3);
  double sum = 0;
  std::size_t kept = 0;
  for (std::size_t j = 0; j + 3 < n; ++j) {
    // Four blocks of 4800 frames. The channels' energies are added, not averaged, so the same
    // signal in both channels reads about 3 dB higher than in one.
    double value = (blocks[j] + blocks[j + 1] + blocks[j + 2] + blocks[j + 3]) / 19200.0;
    z.push_back(value);
    if (value > 0 && 10.0 * std::log10(value) - 0.691 > -70.0) {
      sum += value;
      ++kept;
    }
  }
  if (kept == 0) return kMinusInfinity;
  double relative = 10.0 * std::log10(sum / static_cast<double>(kept)) - 0.691 - 10.0;
  double gated = 0;
  std::size_t count = 0;
  for (double value : z) {
    if (!(value > 0)) continue;
    double level = 10.0 * std::log10(value) - 0.691;
    if (level > -70.0 && level > relative) {
      gated += value;
      ++count;
    }
  }
  if (count == 0) return kMinusInfinity;
  return 10.0 * std::log10(gated / static_cast<double>(count)) - 0.691;
}

// Spread between the 10th and 95th percentiles of the loudness of 3-second windows, gated at -70
// and then at 20 below their mean. It is 0 with fewer than two windows left, so 30 blocks, which
// make one window, still give 0.
double range_of(const std::vector<double>& blocks) {
  const std::size_t n = blocks.size();
  if (n < 30) return 0;
  std::vector<double> squares;
  squares.reserve(n - 29);
  double window = 0;
  for (std::size_t i = 0; i < n; ++i) {
    window += blocks[i];
    if (i >= 30) window -= blocks[i - 30];
    if (i < 29) continue;
    // Adding and subtracting blocks in a running sum can leave a tiny negative remainder after
    // loud passages, hence the clamp.
    double meanSquare = std::max(window, 0.0) / 144000.0;
    if (meanSquare > 0 && 10.0 * std::log10(meanSquare) - 0.691 > -70.0) squares.push_back(meanSquare);
  }
  if (squares.empty()) return 0;
  double mean = 0;
  for (double v : squares) mean += v;
  mean /= static_cast<double>(squares.size());
  double relative = 10.0 * std::log10(mean) - 0.691 - 20.0;
  std::vector<double> levels;
  levels.reserve(squares.size());
  for (double v : squares) {
    double level = 10.0 * std::log10(v) - 0.691;
    if (level > relative) levels.push_back(level);
  }
  if (levels.size() < 2) return 0;
  // The selection reorders the list but keeps its values, so the second one may work on the same
  // list. With two levels the ranks are 0 and 1.
  double low = select_rank(levels, rank_of(0.10, levels.size()));
  double high = select_rank(levels, rank_of(0.95, levels.size()));
  return high - low;
}

double peak_db(float peak) {
  if (peak == 0.0f) return kMinusInfinity;
  return 20.0 * static_cast<double>(std::log10(peak));
}

// The lanes' sum, always in the same order.
double sum_of(double* lanes) {
  const double sum = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
  // Clearing the lanes here starts the next block, so each finished block must be summed exactly
  // once.
  for (int l = 0; l < KWeighting::kGroup; ++l) lanes[l] = 0;
  return sum;
}

const KWeighting& k_weighting() {
  // Built on first use and then shared, read-only, by all meters.
  static const KWeighting weights;
  return weights;
}

}  // namespace

LoudnessMeter::LoudnessMeter(std::uint32_t channels, bool truePeak)
    : channels_(channels <= 1 ? 1 : 2), truePeak_(truePeak) {}

void LoudnessMeter::add(const float* samples, std::uint32_t frames) {
  const std::uint32_t channels = channels_;
  constexpr std::uint32_t chunk = PeakStream::kChunk;
  // 60 groups make a 10-ms block, and ten of those a 100-ms block.
  constexpr std::uint32_t groups10 = 480 / kGroup, blocks10Per100 = 10;
  static_assert(480 % kGroup == 0);
  const KWeighting& weights = k_weighting();
  for (std::uint32_t first = 0; first < frames; first += chunk) {
    const std::uint32_t count = std::min(chunk, frames - first);
    const float* in = samples + static_cast<std::size_t>(first) * channels;
    // Each channel's samples apart, their largest magnitude kept in lanes, which a vector unit
    // takes side by side, and the largest of their true peaks.
    constexpr std::uint32_t lanes = 16;
    float highest[lanes] = {};
    for (std::uint32_t c = 0; c < channels; ++c) {
      // New samples go behind the up to seven left from the step before, for which the plane has
      // room.
      float* plane = planes_[c] + held_;
      for (std::uint32_t f = 0; f < count; ++f) plane[f] = in[static_cast<std::size_t>(f) * channels + c];
      std::uint32_t f = 0;
      for (; f + lanes <= count; f += lanes)
        for (std::uint32_t l = 0; l < lanes; ++l) {
          const float magnitude = std::fabs(plane[f + l]);
          highest[l] = magnitude > highest[l] ? magnitude : highest[l];
        }
      for (; f < count; ++f) highest[0] = std::max(highest[0], std::fabs(plane[f]));
      // The maximum so far goes in as the lower bound, which lets groups that can't exceed it be
      // skipped.
      if (truePeak_) truePeakMax_ = peaks_[c].pushLargest(tp_, plane, 1, count, truePeakMax_);
    }
    for (float value : highest) sampleMax_ = std::max(sampleMax_, value);

    const std::uint32_t total = held_ + count;
    const std::uint32_t groups = total / kGroup;
    for (std::uint32_t done = 0; done < groups;) {
      // Stops at the end of the 10-ms block: with 55 groups already in it and 20 waiting, the
      // first run takes 5 and the next 15.
      const std::uint32_t n = std::min(groups - done, groups10 - groups10_);
      const float* planes[2] = {planes_[0] + done * kGroup, planes_[1] + done * kGroup};
      weights.run(planes, channels, n, states_, laneK_, lanePlain_);
      done += n;
      groups10_ += n;
      if (groups10_ < groups10) continue;
      groups10_ = 0;
      blocks10_.push_back(sum_of(lanePlain_));
      if (++blocks10In100_ < blocks10Per100) continue;
      blocks10In100_ = 0;
      // The weighted lanes are emptied only here, after ten short blocks, while the plain ones are
      // emptied at each.
      blocks100_.push_back(sum_of(laneK_));
    }
    // With 3 frames held and 10 new ones, one group is filtered and 5 frames move to the front for
    // the next step.
    held_ = total - groups * kGroup;
    for (std::uint32_t c = 0; c < channels; ++c)
      std::copy(planes_[c] + groups * kGroup, planes_[c] + total, planes_[c]);
  }
  frames_ += frames;
}

// The 5th percentile of the unweighted level of separate 50-ms windows, averaged over the
// channels. Up to four blocks at the end are left out.
double LoudnessMeter::floor() const {
  const std::size_t n = blocks10_.size();
  if (n < 5) return kMinusInfinity;
  std::vector<double> levels;
  levels.reserve(n / 5);
  const double divisor = static_cast<double>(channels_) * 2400.0;
  for (std::size_t i = 0; i + 5 <= n; i += 5) {
    double meanSquare =
        (blocks10_[i] + blocks10_[i + 1] + blocks10_[i + 2] + blocks10_[i + 3] + blocks10_[i + 4]) / divisor;
    // Windows at or below -120 dB, such as digital silence, don't count, or they would pull the
    // floor down.
    if (meanSquare > 1e-12) levels.push_back(10.0 * std::log10(meanSquare));
  }
  if (levels.empty()) return kMinusInfinity;
  return select_rank(levels, rank_of(0.05, levels.size()));
}

double LoudnessMeter::samplePeak() const { return peak_db(sampleMax_); }

cv_loudness LoudnessMeter::result() const {
  cv_loudness out{};
  out.integrated = integrated_of(blocks100_);
  // NaN says that the true peak was not measured, while minus infinity stands for silence.
  out.true_peak = std::numeric_limits<double>::quiet_NaN();
  if (truePeak_) {
    float truePeak = truePeakMax_;
    // The interpolation lags the input by 16 samples, so the last ones are still pending. They are
    // flushed on a copy, which leaves the stream itself untouched.
    for (std::uint32_t c = 0; c < channels_; ++c) truePeak = std::max(truePeak, peaks_[c].finish(tp_));
    out.true_peak = peak_db(truePeak);
  }
  out.sample_peak = peak_db(sampleMax_);
  out.range = range_of(blocks100_);
  out.floor = floor();
  // Takes the floor as its reference, so that must be set first.
  out.echo = room_echo(blocks10_, channels_, out.floor, 20);
  out.frames = frames_;
  return out;
}

}  // namespace cv
