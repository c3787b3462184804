#pragma once

#include "Appearance.hpp"

#include <QColor>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

namespace Corvane {

// The text form of the colour vocabulary: "$token", "$system.name" or a literal colour.
struct Color {
  // A token or literal as a colour; anything unknown or malformed is transparent.
  static QColor design(QStringView token, Appearance appearance);
  // A literal colour: white, black, clear, transparent, #rgb, #rgba, #rrggbb, #rrggbbaa,
  // rgb(r, g, b) and rgba(r, g, b, a) with channels 0-255 (not clamped) and opacity 0-1.
  static std::optional<QColor> literal(QStringView text);
  // The colour set behind a "$" token ("$label" is the set "labelToken").
  static std::optional<QString> setOf(QStringView token);
  // The platform colour behind a "$system." token ("$system.tint" is the set "AccentColor").
  static std::optional<QString> platformOf(QStringView token);
  // Every "$" token with its colour set, in catalogue order.
  static const std::vector<std::pair<QString, QString>>& tokens();
  // Every "$system." token with its platform colour.
  static const std::vector<std::pair<QString, QString>>& systemTokens();
};

}  // namespace Corvane
