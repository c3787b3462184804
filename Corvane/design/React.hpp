#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace Corvane {

// Short one-shot reactions played each time a watched value changes.
enum class ReactMotion { bounce, pop, shake, wiggle, spin };

struct React {
  struct Pose {
    double scale = 1;
    double rotation = 0;  // degrees, clockwise
    double dx = 0;
  };

  static constexpr std::array<ReactMotion, 5> all{ReactMotion::bounce, ReactMotion::pop, ReactMotion::shake,
                                                  ReactMotion::wiggle, ReactMotion::spin};
  // How long a reaction keeps its view redrawing after the value changed.
  static constexpr double running = 0.6;

  static QString rawValue(ReactMotion motion);
  static std::optional<ReactMotion> fromRaw(QStringView raw);
  // The pose t seconds after the reaction started; the rest pose outside its window.
  static Pose pose(ReactMotion motion, double t);
};

}  // namespace Corvane
