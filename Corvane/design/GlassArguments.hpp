#pragma once

#include "Appearance.hpp"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector4D>
#include <optional>

namespace Corvane {

// What the glass shaders receive besides their rectangle: where the surface sits in the window
// light, its body colour, the two ambient glows and its shape.
struct GlassArguments {
  // The outline: a corner radius, or none for a capsule.
  struct Outline {
    std::optional<double> radius;
    bool operator==(const Outline&) const = default;
  };
  struct Place {
    QPointF origin{0, 0};
    QSizeF window{1, 1};
    bool operator==(const Place&) const = default;
  };

  static constexpr double capsuleRadius = 10000;
  static constexpr double shadowReach = 54.5;

  QVector4D place;
  QVector4D bg;
  QVector4D blue;
  QVector4D teal;
  QVector4D shape;

  // surface: a colour set name, or none for the bare glass over the window light's base colour.
  static GlassArguments make(Outline outline, const std::optional<QString>& surface, Appearance appearance,
                             double displayScale, const Place& place);
  // The place of a surface: `light` is the light space's rectangle in the surface's own
  // coordinates (none outside any light space), `frameInLight` the surface's frame in the light
  // space. The origin is the frame's corner less the light's corner, so it holds twice the
  // surface's offset in the light; the shaders halve it.
  static Place placeIn(const std::optional<QRectF>& light, const QRectF& frameInLight, QSizeF ownSize);
};

}  // namespace Corvane
