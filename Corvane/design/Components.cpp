/*
 * Translates between QML's loose values and the typed helpers that do the computing. Strings
 * become enums, with a default for unknown names; null variants and negative numbers become empty
 * optionals; results go back as maps or lists whose keys and positions the QML side relies on. The
 * calls keep no state between them, so they may come in any order.
 */
#include "Components.hpp"

#include "ButtonLook.hpp"
#include "Capsule.hpp"
#include "Checks.hpp"
#include "GlassArguments.hpp"
#include "LayoutSize.hpp"
#include "ReadAsOne.hpp"

#include <QJSEngine>
#include <QQmlEngine>
#include <QVector4D>

using namespace Qt::StringLiterals;

namespace Corvane {

Components* Components::create(QQmlEngine*, QJSEngine*) { return new Components; }

QVariantMap Components::buttonMetrics(const QString& size) {
  const auto m = ButtonLook::metrics(ButtonLook::sizeFromRaw(size).value_or(ButtonLook::Size::regular));
  return {{u"iconSize"_s, m.iconSize},
          {u"gap"_s, m.gap},
          {u"inset"_s, m.inset},
          {u"height"_s, m.height},
          {u"titleStyle"_s, m.titleStyle}};
}

QVariantMap Components::buttonColors(const QString& style) {
  const auto c = ButtonLook::colors(ButtonLook::styleFromRaw(style).value_or(ButtonLook::Style::primary));
  return {{u"fill"_s, c.fill}, {u"content"_s, c.content}, {u"border"_s, c.border}, {u"borderWidth"_s, c.borderWidth}};
}

double Components::buttonWidth(const QVariant& rootWidth, const QString& size, bool hasIcon, double titleWidth,
                               double offered) {
  const double natural =
      ButtonLook::naturalWidth(ButtonLook::sizeFromRaw(size).value_or(ButtonLook::Size::regular), hasIcon, titleWidth);
  // An offer of 0 is still an offer and reaches the width rule; only a negative one counts as
  // none.
  return LayoutSize::fromVariant(rootWidth).resolve(natural, offered >= 0 ? std::optional(offered) : std::nullopt);
}

bool Components::isEmail(const QString& text) { return Checks::isEmail(text); }

bool Components::inCapsule(double x, double y, double w, double h) { return Capsule::contains(x, y, w, h); }

QVariantMap Components::readAsOne(const QString& label, const QVariant& value, const QVariant& selected) {
  // The test is on the text form, so the number 0 is read as "0", while a value whose text is
  // empty is left out.
  const bool hasValue = value.isValid() && !value.isNull() && !value.toString().isEmpty();
  // False is a real answer here: it gives selectable true and selected false. Only null or
  // undefined makes the element not selectable.
  const bool hasSelected = selected.isValid() && !selected.isNull();
  const auto read = ReadAsOne::of(label, hasValue ? std::optional(value.toString()) : std::nullopt,
                                  hasSelected ? std::optional(selected.toBool()) : std::nullopt);
  return {{u"name"_s, read.name},
          {u"value"_s, read.value.value_or(QString())},
          {u"selectable"_s, read.selected.has_value()},
          {u"selected"_s, read.selected.value_or(false)}};
}

QVariantList Components::glassArguments(double radius, const QString& surface, bool dark, double scale,
                                        const QVariant& light, const QRectF& frameInLight, double width,
                                        double height) {
  const std::optional<QRectF> lightRect =
      light.isValid() && !light.isNull() ? std::optional(light.toRectF()) : std::nullopt;
  const auto place = GlassArguments::placeIn(lightRect, frameInLight, QSizeF(width, height));
  // A radius of 0 stays a real radius; only negative values turn into the capsule.
  const auto a = GlassArguments::make({radius < 0 ? std::nullopt : std::optional(radius)},
                                      surface.isEmpty() ? std::nullopt : std::optional(surface),
                                      dark ? Appearance::dark : Appearance::light, scale, place);
  // The list is positional, so a reader in QML depends on this order: place, bg, blue, teal,
  // shape.
  return {a.place, a.bg, a.blue, a.teal, a.shape};
}

}  // namespace Corvane

#include "moc_Components.cpp"
