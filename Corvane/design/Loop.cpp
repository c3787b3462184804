/*
 * Computes a loop's pose purely from the motion, the time and the period. One sine and one raised
 * cosine of the phase are shared by all motions, and each motion's row of constants weighs them; a
 * zero leaves that part of the pose at rest.
 */
#include "Loop.hpp"

#include "RawValue.hpp"

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

struct Constants {
  double period, scale, opacity, wiggle, spin, rise;
};

Constants constants(LoopMotion motion) {
  switch (motion) {
    case LoopMotion::pulse:
      return {1.2, 0.06, 0, 0, 0, 0};
    case LoopMotion::breathe:
      return {2.4, 0.04, 0.2, 0, 0, 0};
    case LoopMotion::spin:
      return {1.0, 0, 0, 0, 360, 0};
    case LoopMotion::shimmer:
      return {1.4, 0, 0.45, 0, 0, 0};
    case LoopMotion::float_:
      return {3.0, 0, 0, 0, 0, 4};
    case LoopMotion::wiggle:
      return {1.2, 0, 0, 3, 0, 0};
  }
  return {1, 0, 0, 0, 0, 0};
}

}  // namespace

QString Loop::rawValue(LoopMotion motion) {
  static const QString names[] = {u"pulse"_s, u"breathe"_s, u"spin"_s, u"shimmer"_s, u"float"_s, u"wiggle"_s};
  // The enumerator's value is the index, so the names must stay in the order of LoopMotion.
  return names[static_cast<int>(motion)];
}

std::optional<LoopMotion> Loop::fromRaw(QStringView raw) {
  return fromRawValue(all, raw, [](LoopMotion m) { return rawValue(m); });
}

double Loop::defaultPeriod(LoopMotion motion) { return constants(motion).period; }

bool Loop::paused(LoopMotion motion, bool active, bool reduceMotion) {
  return !active || (reduceMotion && motion != LoopMotion::shimmer);
}

Loop::Pose Loop::pose(LoopMotion motion, double t, std::optional<double> period) {
  const Constants k = constants(motion);
  double p = period.value_or(k.period);
  // Written as a negation so that NaN, which fails every comparison, is also replaced before the
  // division.
  if (!(p > 0.05)) p = 0.05;
  const double x = t / p;
  const double phase = std::fmod(x, 1.0);
  const double angle = 2 * std::numbers::pi * phase;
  const double s = std::sin(angle);
  // Runs from 0 to 1 and back within a period, so the pose joins up without a jump. Breathe at t =
  // 1.2 has phase 0.5 and m = 1: scale 1.04, opacity 0.8.
  const double m = (1 - std::cos(angle)) / 2;
  return {1 + k.scale * m, k.spin * phase + k.wiggle * s, -k.rise * s, 1 - k.opacity * m};
}

double Loop::clock(qint64 msecsSinceEpoch) {
  constexpr qint64 reference = 978'307'200'000;  // 2001-01-01T00:00:00Z
  return double(msecsSinceEpoch - reference) / 1000.0;
}

}  // namespace Corvane
