#include "TypeScale.hpp"

#include "TextStyle.hpp"
#include "TextStyleModifier.hpp"

namespace Corvane {

TypeScale::TypeScale(QObject* parent) : QObject(parent) {}

QFont TypeScale::font(const QString& style) const {
  const TextStyle* named = TextStyle::named(style);
  return TextStyleModifier(named ? *named : TextStyle::textBody()).applied().font;
}

qreal TypeScale::lineHeight(const QString& style) const {
  const TextStyle* named = TextStyle::named(style);
  return TextStyleModifier(named ? *named : TextStyle::textBody()).applied().lineHeight.value_or(0);
}

QStringList TypeScale::names() const { return TextStyle::names(); }

}  // namespace Corvane

#include "moc_TypeScale.cpp"
