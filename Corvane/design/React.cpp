/*
 * Converts reactions to and from their names and computes a pose purely from the time since the
 * start, so nothing is kept between frames.
 */
#include "React.hpp"

#include "RawValue.hpp"

#include "Spring.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace Corvane {

QString React::rawValue(ReactMotion motion) {
  // Indexed by the enum's number, so the order must match ReactMotion.
  static const QString names[] = {u"bounce"_s, u"pop"_s, u"shake"_s, u"wiggle"_s, u"spin"_s};
  return names[static_cast<int>(motion)];
}

std::optional<ReactMotion> React::fromRaw(QStringView raw) {
  return fromRawValue(all, raw, [](ReactMotion m) { return rawValue(m); });
}

React::Pose React::pose(ReactMotion motion, double t) {
  constexpr double pi = std::numbers::pi;
  const double window = motion == ReactMotion::shake ? 0.45 : 0.5;
  // Written as a negation so that NaN also gives the rest pose.
  if (!(t > 0) || t >= window) return {};
  const double p = 2 * t;
  const double q = t / 0.45;
  switch (motion) {
    case ReactMotion::bounce:
      // The swing is over halfway: t = 0.125 gives p = 0.25 and scale 1.21, and from t = 0.25 the
      // sine stays at its zero.
      return {1 + 0.28 * (1 - p) * std::sin(pi * std::min(2 * p, 1.0)), 0, 0};
    case ReactMotion::pop:
      return {1 + 0.2 * std::sin(pi * p), 0, 0};
    case ReactMotion::shake:
      return {1, 0, 8 * (1 - q) * std::sin(6 * pi * q)};
    case ReactMotion::wiggle:
      return {1, 10 * (1 - p) * std::sin(4 * pi * p), 0};
    case ReactMotion::spin:
      return {1, 360 * Spring{0.5, 1.0}.value(t), 0};
  }
  return {};
}

}  // namespace Corvane
