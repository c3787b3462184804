/*
 * Holds the button's fixed look as switches from a style or size to its name, metrics or colours.
 * Reading a name runs the same rawValue functions over the styles and sizes arrays, so writing and
 * reading cannot drift apart. A new style or size needs a case in its switches and a place in its
 * array, or its name is not found again.
 */
#include "ButtonLook.hpp"

#include "RawValue.hpp"

using namespace Qt::StringLiterals;

namespace Corvane::ButtonLook {

QString rawValue(Style style) {
  switch (style) {
    case Style::primary:
      return u"primary"_s;
    case Style::secondary:
      return u"secondary"_s;
    case Style::ghost:
      return u"ghost"_s;
    case Style::accent:
      return u"accent"_s;
    case Style::record:
      return u"record"_s;
    case Style::destructive:
      return u"destructive"_s;
  }
  // Reached only by a value outside the enumerators, which gets a null string.
  return {};
}

QString rawValue(Size size) {
  switch (size) {
    case Size::small:
      return u"small"_s;
    case Size::regular:
      return u"regular"_s;
    case Size::large:
      return u"large"_s;
  }
  return {};
}

std::optional<Style> styleFromRaw(QStringView raw) {
  // rawValue is overloaded for Style and Size, so the lambda is what selects the right one.
  return fromRawValue(styles, raw, [](Style s) { return rawValue(s); });
}

std::optional<Size> sizeFromRaw(QStringView raw) {
  return fromRawValue(sizes, raw, [](Size s) { return rawValue(s); });
}

Metrics metrics(Size size) {
  switch (size) {
    case Size::small:
      return {10, 5, 11, 26, u"textCaption"_s};
    case Size::regular:
      return {12, 6, 14, 30, u"textHeadline"_s};
    case Size::large:
      return {14, 8, 20, 42, u"textTitle2"_s};
  }
  return {};
}

Colors colors(Style style) {
  switch (style) {
    case Style::primary:
      return {u"cream"_s, u"onCream"_s, u"clearToken"_s, 0};
    case Style::secondary:
      return {u"fillSelected"_s, u"labelToken"_s, u"glassStroke"_s, 0.5};
    case Style::ghost:
      return {u"clearToken"_s, u"secondaryLabelToken"_s, u"clearToken"_s, 0};
    case Style::accent:
      return {u"accentToken"_s, u"onAccent"_s, u"clearToken"_s, 0};
    case Style::record:
      return {u"record"_s, u"onRecord"_s, u"clearToken"_s, 0};
    case Style::destructive:
      return {u"destructiveSoft"_s, u"destructive"_s, u"clearToken"_s, 0};
  }
  return {};
}

// A regular button with an icon and a title 50 wide takes 2 × 14 + 12 + 6 + 50 = 96, and 78
// without the icon.
double naturalWidth(Size size, bool hasIcon, double titleWidth) {
  const Metrics m = metrics(size);
  return 2 * m.inset + (hasIcon ? m.iconSize + m.gap : 0) + titleWidth;
}

}  // namespace Corvane::ButtonLook
