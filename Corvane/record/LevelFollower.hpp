#pragma once

#include <QString>
#include <optional>

namespace Corvane {

// Turns raw input levels (dB, one per display frame) into what a meter shows: the level rises
// at once and falls 24 dB a second; the peak holds for 1.5 s after it was last reached, then
// falls the same way, never below the level. Nothing below -60 dB is kept; a level that is not
// a finite number counts as no level. Time is the frame dates the caller hands in (seconds on
// any steady clock). Main thread only.
class LevelFollower {
 public:
  static constexpr double floor = -60;
  static constexpr double fallPerSecond = 24;
  static constexpr double hold = 1.5;
  static constexpr double longestStep = 0.25;

  double level() const { return level_; }
  double peak() const { return peak_; }

  void follow(std::optional<double> raw, double at);

  // The meter fraction of a level: (dB + 60) / 60 within 0 … 1 (a level that is not a number: 0).
  static double fraction(double decibels);
  // What the meter reads: the em dash without a level, else the held peak to the nearest whole
  // number (halves away from zero) and " dB", negative ones with the minus sign.
  static QString reading(std::optional<double> raw, double peak);
  // A raw level that counts: finite ones only.
  static std::optional<double> usable(std::optional<double> raw);

 private:
  double level_ = floor;
  double peak_ = floor;
  std::optional<double> peakAt_;
  std::optional<double> last_;
};

}  // namespace Corvane
