/*
 * Gathers two independent recordings and turns them into one reading on request. Quiet samples
 * feed two accumulators at once: 100 ms mean squares for the noise level and whole seconds for the
 * hum probes. Voice samples go straight to the loudness meter. The reading joins them at the end,
 * since the quiet noise level sets the bar for counting speech and finding echo decays.
 */
#include "RoomMeter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Order.hpp"

namespace cv {
namespace {

constexpr double kNoLevel = -std::numeric_limits<double>::infinity();
constexpr int kRate = 48000;

// Power of the windowed signal at one frequency, from a two-state recurrence rather than a full
// transform.
double goertzel(const std::vector<float>& x, const std::vector<float>& w, double frequency) {
  const double c = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / kRate);
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    double s = c * s1 - s2 + static_cast<double>(x[i]) * static_cast<double>(w[i]);
    s2 = s1;
    s1 = s;
  }
  // Rounding can push a power near zero slightly negative.
  return std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2);
}

}  // namespace

// A Hann window one second long, so whole-number frequencies fall exactly on 1 Hz bins.
RoomMeter::RoomMeter() : window_(kRate) {
  buffer_.reserve(kRate);
  for (int n = 0; n < kRate; ++n)
    window_[n] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kRate));
}

void RoomMeter::quiet(const float* samples, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    double x = samples[i];
    sum_ += x * x;
    if (++count_ == 4800) {
      noiseBlocks_.push_back(sum_ / 4800.0);
      sum_ = 0;
      count_ = 0;
    }
    buffer_.push_back(samples[i]);
    // A last partial second stays in the buffer and never reaches the hum sums.
    if (buffer_.size() == static_cast<std::size_t>(kRate)) {
      analyse_second();
      buffer_.clear();
    }
  }
}

void RoomMeter::analyse_second() {
  const double mains[2] = {50.0, 60.0};
  for (int m = 0; m < 2; ++m) {
    for (int k = 1; k <= 4; ++k) {
      double f = k * mains[m];
      humPower_[m][k - 1] += goertzel(buffer_, window_, f);
      // The mean power 5 Hz to either side, outside the window's main lobe, stands for the noise
      // around the harmonic.
      sidePower_[m][k - 1] += 0.5 * (goertzel(buffer_, window_, f - 5.0) + goertzel(buffer_, window_, f + 5.0));
    }
  }
  ++seconds_;
}

cv_room_reading RoomMeter::result() const {
  cv_room_reading out{};
  std::vector<double> levels;
  for (double meanSquare : noiseBlocks_)
    if (meanSquare > 1e-12) levels.push_back(10.0 * std::log10(meanSquare));
  out.noise = levels.empty() ? kNoLevel : select_rank(levels, rank_of(0.5, levels.size()));

  out.hum = 0;
  out.hum_level = kNoLevel;
  if (seconds_ >= 1) {
    double family[2] = {kNoLevel, kNoLevel};
    for (int m = 0; m < 2; ++m) {
      double excess = 0;
      bool counted = false;
      for (int k = 0; k < 4; ++k) {
        double p = humPower_[m][k];
        double s = sidePower_[m][k];
        // A harmonic counts only when it stands at least 10 dB above its surroundings.
        if (p > 0 && p >= 10.0 * s) {
          excess += p - s;
          counted = true;
        }
      }
      if (counted && excess > 0) {
        // The window scales a sine of amplitude A to power (A * 48000 / 4)^2, so the factor 8 /
        // 48000^2 restores its mean square, A^2 / 2.
        double level = 10.0 * std::log10(excess * 8.0 / (static_cast<double>(seconds_) * 48000.0 * 48000.0));
        if (level >= -75.0) family[m] = level;
      }
    }
    if (std::isfinite(family[0])) {
      out.hum = 50;
      out.hum_level = family[0];
    }
    // On a tie 50 Hz stays.
    if (std::isfinite(family[1]) && family[1] > family[0]) {
      out.hum = 60;
      out.hum_level = family[1];
    }
  }

  cv_loudness voice = voice_.result();
  out.voice = voice.integrated;
  out.voice_peak = voice.sample_peak;
  // Without a usable quiet recording the voice's own floor serves. Noise at -50 dB puts the speech
  // threshold at -35; noise at -80 would give -65, which is raised to -60.
  double reference = std::isfinite(out.noise) ? out.noise : voice.floor;
  double threshold = std::isfinite(reference) ? std::max(reference + 15.0, -60.0) : -60.0;
  std::int64_t spokenBlocks = 0;
  for (double energy : voice_.shortBlocks()) {
    double meanSquare = energy / 480.0;
    if (meanSquare > 1e-12 && 10.0 * std::log10(meanSquare) >= threshold) ++spokenBlocks;
  }
  out.spoken = static_cast<double>(spokenBlocks) * 480.0 / 48000.0;
  out.echo = room_echo(voice_.shortBlocks(), 1, reference, 6);
  return out;
}

}  // namespace cv

struct cv_room {
  cv::RoomMeter room;
};

extern "C" {

cv_room* cv_room_create(void) {
  try {
    return new cv_room{};
  } catch (...) {
    return nullptr;  // memory ran out
  }
}

void cv_room_quiet(cv_room* room, const float* samples, uint32_t count) {
  try {
    if (room != nullptr && samples != nullptr) room->room.quiet(samples, count);
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

void cv_room_voice(cv_room* room, const float* samples, uint32_t count) {
  try {
    if (room != nullptr && samples != nullptr && count > 0) room->room.voice(samples, count);
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

void cv_room_result(const cv_room* room, cv_room_reading* out) {
  try {
    if (room != nullptr && out != nullptr) *out = room->room.result();
  } catch (...) {
    // Nothing to report: the call has no result.
  }
}

void cv_room_destroy(cv_room* room) { delete room; }
}
