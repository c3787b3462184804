#pragma once

#include "Spring.hpp"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace Corvane {

// Entrances played once when a view comes on screen. The last four slide; the others fade.
enum class EnterMotion { fade, fadeUp, fadeDown, scale, pop, blur, fromBottom, fromTop, fromLeading, fromTrailing };

// The still look of a view before (moved, faded) or after its entrance, for a view of width w
// and height h. Effects apply in the order opacity, scale, blur, offset.
struct EnterPose {
  double opacity = 1;
  double scale = 1;
  double blur = 0;
  double dx = 0;
  double dy = 0;

  static constexpr std::array<EnterMotion, 10> all{
      EnterMotion::fade,        EnterMotion::fadeUp,      EnterMotion::fadeDown,   EnterMotion::scale,
      EnterMotion::pop,         EnterMotion::blur,        EnterMotion::fromBottom, EnterMotion::fromTop,
      EnterMotion::fromLeading, EnterMotion::fromTrailing};
  static QString rawValue(EnterMotion motion);
  static std::optional<EnterMotion> fromRaw(QStringView raw);
  static bool slides(EnterMotion motion);

  static EnterPose of(EnterMotion motion, bool moved, bool faded, bool reduceMotion, double w, double h);
  // The springs that release `moved` and then `faded` when the view comes on screen.
  static Spring moveSpring(EnterMotion motion);
  static Spring fadeSpring(EnterMotion motion);
};

}  // namespace Corvane
