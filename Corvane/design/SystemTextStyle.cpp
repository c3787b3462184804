/*
 * Gives each text style a fixed size and applies the user's scale separately, so a full size is
 * scaled(baseSize(style), style, scale).
 */
#include "SystemTextStyle.hpp"

namespace Corvane::SystemTextStyles {

double baseSize(SystemTextStyle style) {
  switch (style) {
    case SystemTextStyle::largeTitle:
      return 26;
    case SystemTextStyle::title:
      return 22;
    case SystemTextStyle::title2:
      return 17;
    case SystemTextStyle::title3:
      return 15;
    case SystemTextStyle::headline:
      return 13;
    case SystemTextStyle::subheadline:
      return 11;
    case SystemTextStyle::body:
      return 13;
    case SystemTextStyle::callout:
      return 12;
    case SystemTextStyle::footnote:
      return 10;
    case SystemTextStyle::caption:
      return 10;
    case SystemTextStyle::caption2:
      return 10;
  }
  // Reached only by a value outside the enumerators, which then counts as body.
  return 13;
}

// A scale of zero or below counts as 1; 13 at 1.5 gives 19.5.
double scaled(double value, SystemTextStyle, double preferredScale) {
  // One preferred text size scales every named size alike here.
  return value * (preferredScale > 0 ? preferredScale : 1.0);
}

}  // namespace Corvane::SystemTextStyles
