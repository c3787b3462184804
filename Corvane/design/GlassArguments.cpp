/*
 * Packs the surface's place, colours and shape into the five vectors the glass shaders take.
 * placeIn() gives the place that make() then narrows to floats along with the rest.
 */
#include "GlassArguments.hpp"

#include "ColorCatalogue.hpp"

#include <QColor>
#include <QRectF>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

QVector4D rgb(const QString& set, Appearance appearance, float fourth) {
  // An unknown set gives black, as the transparent colour has zero in all channels and its alpha
  // is dropped for the fourth value.
  const auto colour = ColorCatalogue::shared().set(set, appearance).value_or(QColor(Qt::transparent)).toRgb();
  return {float(colour.redF()), float(colour.greenF()), float(colour.blueF()), fourth};
}

}  // namespace

GlassArguments GlassArguments::make(Outline outline, const std::optional<QString>& surface, Appearance appearance,
                                    double displayScale, const Place& place) {
  GlassArguments a;
  a.place = QVector4D(float(place.origin.x()), float(place.origin.y()), float(place.window.width()),
                      float(place.window.height()));
  a.bg = rgb(surface.value_or(u"bg"_s), appearance, appearance == Appearance::dark ? 1.0f : 0.0f);
  a.blue = rgb(u"ambientBlue"_s, appearance, 820);
  a.teal = rgb(u"ambientTeal"_s, appearance, 760);
  // A scale of zero or less counts as 1, which keeps the division below finite; a scale of 2 gives
  // 0.5.
  const double scale = displayScale > 0 ? displayScale : 1;
  a.shape = QVector4D(float(outline.radius.value_or(capsuleRadius)), float(1 / scale), surface ? 0.0f : 0.85f,
                      surface ? 0.0f : 0.8f);
  return a;
}

GlassArguments::Place GlassArguments::placeIn(const std::optional<QRectF>& light, const QRectF& frameInLight,
                                              QSizeF ownSize) {
  if (!light) return {{0, 0}, ownSize};
  // With the surface 30 right and 20 down in the light, the light's corner is (-30, -20) in the
  // surface's coordinates, so the origin is (60, 40).
  return {frameInLight.topLeft() - light->topLeft(), light->size()};
}

}  // namespace Corvane
