/*
 * Serves the named text styles to QML: each call looks the style up, wraps it in a
 * TextStyleModifier and reads the result at the default scale of 1, keeping nothing between calls.
 */
#include "TypeScale.hpp"

#include "TextStyle.hpp"
#include "TextStyleModifier.hpp"

#include <QFontMetricsF>

namespace Corvane {

namespace {

// The style by name as views show it (the body's for an unknown name).
TextStyleModifier modifierOf(const QString& style) {
  const TextStyle* named = TextStyle::named(style);
  return TextStyleModifier(named ? *named : TextStyle::textBody());
}

}  // namespace

TypeScale::TypeScale(QObject* parent) : QObject(parent) {}

QFont TypeScale::font(const QString& style) const { return modifierOf(style).applied().font; }

qreal TypeScale::lineHeight(const QString& style) const { return modifierOf(style).applied().lineHeight.value_or(0); }

QStringList TypeScale::names() const { return TextStyle::names(); }

void TypeScale::prepareFonts() {
  static const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog. THE QUICK BROWN FOX 0123456789");
  // Measuring shapes the line, which is what makes Qt load the font engine; the width itself is
  // thrown away.
  for (const QString& name : TextStyle::names())
    (void)QFontMetricsF(modifierOf(name).applied().font).horizontalAdvance(line);
}

}  // namespace Corvane

#include "moc_TypeScale.cpp"
