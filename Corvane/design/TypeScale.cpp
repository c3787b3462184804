#include "TypeScale.hpp"

#include "TextStyle.hpp"
#include "TextStyleModifier.hpp"

#include <QFontMetricsF>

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

void TypeScale::prepareFonts() {
  static const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog. THE QUICK BROWN FOX 0123456789");
  for (const QString& name : TextStyle::names())
    if (const TextStyle* style = TextStyle::named(name))
      (void)QFontMetricsF(TextStyleModifier(*style).applied().font).horizontalAdvance(line);
}

}  // namespace Corvane

#include "moc_TypeScale.cpp"
