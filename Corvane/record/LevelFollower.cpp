/*
 * Keeps a decaying level and a held peak from one call of follow() to the next, and turns decibels
 * into a bar fraction and a text.
 */
#include "LevelFollower.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Corvane {

std::optional<double> LevelFollower::usable(std::optional<double> raw) {
  if (raw && std::isfinite(*raw)) return raw;
  return std::nullopt;
}

void LevelFollower::follow(std::optional<double> raw, double at) {
  double dt = last_ ? at - *last_ : 0;
  // Written this way round so that a NaN difference also becomes 0, as does a clock that went
  // back.
  if (!(dt > 0)) dt = 0;
  dt = std::min(dt, longestStep);
  last_ = at;
  const double x = std::max(usable(raw).value_or(floor), floor);
  // After a 2 s stall the step counts as 0.25 s, so the level falls 6 dB, not 48.
  level_ = std::max(x, level_ - fallPerSecond * dt);
  if (x >= peak_) {
    peak_ = x;
    peakAt_ = at;
  } else if (!peakAt_ || at - *peakAt_ > hold) {
    peak_ = std::max(level_, peak_ - fallPerSecond * dt);
  }
}

double LevelFollower::fraction(double decibels) {
  if (std::isnan(decibels)) return 0;
  return std::clamp((decibels - floor) / -floor, 0.0, 1.0);
}

QString LevelFollower::reading(std::optional<double> raw, double peak) {
  // Beyond ±1e15 dB no whole number means anything (and the conversion must stay in range).
  if (!usable(raw) || !std::isfinite(peak) || std::abs(peak) > 1e15) return QStringLiteral("\u2014");
  // Going through an integer drops negative zero: -0.4 reads "0 dB" without a minus sign.
  const auto whole = static_cast<std::int64_t>(std::round(peak));
  const QString number = QString::number(whole < 0 ? -whole : whole);
  return (whole < 0 ? QStringLiteral("\u2212") : QString()) + number + QStringLiteral(" dB");
}

}  // namespace Corvane
