#pragma once

namespace Corvane {

// The platform's named text sizes, which follow the user's preferred text size.
enum class SystemTextStyle {
  largeTitle,
  title,
  title2,
  title3,
  headline,
  subheadline,
  body,
  callout,
  footnote,
  caption,
  caption2
};

namespace SystemTextStyles {

// The size in points of a named text size at the standard preferred text size.
double baseSize(SystemTextStyle style);
// A value given relative to a named text size, scaled by the preferred text size (1 standard).
double scaled(double value, SystemTextStyle style, double preferredScale);

}  // namespace SystemTextStyles

}  // namespace Corvane
