/*
 * Turns frame counts into clock texts, one rounded and one cut, through a shared formatter for
 * whole seconds.
 */
#include "ClockText.hpp"

#include <algorithm>
#include <limits>

namespace Corvane {

namespace {

constexpr std::int64_t framesPerSecond = 48'000;
constexpr std::int64_t hourOfFrames = 3'600 * framesPerSecond;

QString twoDigits(std::int64_t value) { return QString::number(value).rightJustified(2, u'0'); }

QString clock(std::int64_t seconds, bool hours) {
  if (!hours) return QString::number(seconds / 60) + u':' + twoDigits(seconds % 60);
  return QString::number(seconds / 3'600) + u':' + twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
}

}  // namespace

QString clockText(std::int64_t frames) {
  const std::int64_t count =
      std::clamp<std::int64_t>(frames, 0, std::numeric_limits<std::int64_t>::max() - framesPerSecond);
  // The hour form is chosen after rounding, so 3,599.5 seconds read "1:00:00" and not "60:00". The
  // upper clamp above leaves room for this addition.
  const std::int64_t rounded = count + framesPerSecond / 2;
  return clock(rounded / framesPerSecond, rounded >= hourOfFrames);
}

QString preciseClockText(std::int64_t frames) {
  const std::int64_t count = std::max<std::int64_t>(frames, 0);
  // Tenths are cut, never rounded up: frames × 10 ÷ 48,000, without the product's overflow.
  const std::int64_t tenths = count / (framesPerSecond / 10);
  // Nothing is rounded up here, so the plain count decides on hours: one frame short of an hour
  // reads "59:59.9".
  return clock(tenths / 10, count >= hourOfFrames) + u'.' + QString::number(tenths % 10);
}

}  // namespace Corvane
