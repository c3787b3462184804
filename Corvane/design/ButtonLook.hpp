#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace Corvane {

// The fixed look of the application's one button: its six styles of colour and three sizes of
// metrics. Colours are colour set names.
namespace ButtonLook {

enum class Style { primary, secondary, ghost, accent, record, destructive };
enum class Size { small, regular, large };

inline constexpr std::array<Style, 6> styles{Style::primary, Style::secondary, Style::ghost,
                                             Style::accent,  Style::record,    Style::destructive};
inline constexpr std::array<Size, 3> sizes{Size::small, Size::regular, Size::large};

struct Metrics {
  double iconSize;
  double gap;
  double inset;
  double height;
  QString titleStyle;
};

struct Colors {
  QString fill;
  QString content;
  QString border;  // a style without a border draws one of width 0 in "clearToken"
  double borderWidth;
};

QString rawValue(Style style);
QString rawValue(Size size);
// Exact match of the raw value; anything else is none.
std::optional<Style> styleFromRaw(QStringView raw);
std::optional<Size> sizeFromRaw(QStringView raw);
Metrics metrics(Size size);
Colors colors(Style style);
// Icon, gap, title and both insets; the gap only when there is an icon.
double naturalWidth(Size size, bool hasIcon, double titleWidth);

}  // namespace ButtonLook

}  // namespace Corvane
