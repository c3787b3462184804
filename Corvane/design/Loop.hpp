#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace Corvane {

// Continuous ambient motions while a condition holds.
enum class LoopMotion { pulse, breathe, spin, shimmer, float_, wiggle };

struct Loop {
  struct Pose {
    double scale = 1;
    double rotation = 0;  // degrees, clockwise
    double dy = 0;        // negative is up
    double opacity = 1;
  };

  static constexpr std::array<LoopMotion, 6> all{LoopMotion::pulse,   LoopMotion::breathe, LoopMotion::spin,
                                                 LoopMotion::shimmer, LoopMotion::float_,  LoopMotion::wiggle};
  static QString rawValue(LoopMotion motion);
  static std::optional<LoopMotion> fromRaw(QStringView raw);
  static double defaultPeriod(LoopMotion motion);
  // Whether the loop stands still: inactive, or stilled by reduced motion (all but shimmer).
  static bool paused(LoopMotion motion, bool active, bool reduceMotion);
  // The pose at clock time t (seconds); the phase comes from the clock alone, so loops of one
  // preset and period move in step. Periods of 0.05 s and less count as 0.05 s.
  static Pose pose(LoopMotion motion, double t, std::optional<double> period = std::nullopt);
  // Seconds since 1 January 2001 00:00:00 UTC, the clock every loop reads.
  static double clock(qint64 msecsSinceEpoch);
};

}  // namespace Corvane
