/*
 * Reads a loosely typed view value into a width rule, and later turns that rule into a width from
 * the content's natural width and the container's offer.
 */
#include "LayoutSize.hpp"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

std::optional<double> number(const QVariantMap& map, const QString& key) {
  const QVariant value = map.value(key);
  bool ok = false;
  const double n = value.toDouble(&ok);
  // Rejecting NaN and infinity here keeps them out of the bounds that resolve compares and clamps.
  if (!value.isValid() || !ok || !std::isfinite(n)) return std::nullopt;
  return n;
}

}  // namespace

LayoutSize LayoutSize::fromVariant(const QVariant& value) {
  if (value.typeId() == QMetaType::QString) {
    const QString word = value.toString();
    // Text never reaches the number branch below, so "120" in quotes is hug.
    return word == u"fill"_s ? fill() : hug();
  }
  if (value.canConvert<double>() && value.typeId() != QMetaType::QVariantMap && value.isValid() && !value.isNull()) {
    bool ok = false;
    const double width = value.toDouble(&ok);
    return ok && std::isfinite(width) ? fixed(std::max(0.0, width)) : hug();
  }
  const QVariantMap map = value.toMap();
  if (const auto width = number(map, u"fixed"_s)) return fixed(std::max(0.0, *width));
  if (map.contains(u"min"_s) || map.contains(u"ideal"_s) || map.contains(u"max"_s))
    return range(number(map, u"min"_s), number(map, u"ideal"_s), number(map, u"max"_s));
  return hug();
}

double LayoutSize::resolve(double natural, std::optional<double> offered) const {
  switch (kind) {
    case Kind::fixed:
      return width;
    case Kind::hug:
      return natural;
    case Kind::fill:
      return offered ? std::max(0.0, *offered) : natural;
    case Kind::range: {
      // An open bound follows the content: the frame hugs it on that side.
      const double low = min.value_or(std::min(natural, max.value_or(natural)));
      // Raising high to low keeps std::clamp defined when bounds cross: min 200 with max 100 gives
      // 200.
      const double high = std::max(low, max.value_or(std::max(natural, low)));
      const double wanted = offered.value_or(ideal.value_or(natural));
      // With only max 200 and a natural width of 120, an offer of 80 gives 120 and one of 300
      // gives 200.
      return std::clamp(wanted, low, high);
    }
  }
  return natural;
}

}  // namespace Corvane
