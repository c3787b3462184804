/*
 * Resolves a text style for one preferred text scale: the constructor picks the system style whose
 * scaling is followed, and applied() gathers the font, line height, kerning and text case from it.
 */
#include "TextStyleModifier.hpp"

#include <utility>

namespace Corvane {

// style_ is declared before base_, so it is already filled when base_ reads it; the member order
// must stay.
TextStyleModifier::TextStyleModifier(TextStyle style)
    : style_(std::move(style)),
      base_(style_.iosStyle     ? *style_.iosStyle
            : style_.relativeTo ? *style_.relativeTo
                                : SystemTextStyle::body) {}

double TextStyleModifier::scaledSize(double preferredScale) const {
  return SystemTextStyles::scaled(style_.size, base_, preferredScale);
}

double TextStyleModifier::scaledLineHeight(double preferredScale) const {
  return SystemTextStyles::scaled(style_.lineHeight.value_or(0), base_, preferredScale);
}

TextStyleModifier::Applied TextStyleModifier::applied(double preferredScale) const {
  // A style with iosStyle keeps its nominal size here, even when relativeTo is set too; the
  // preferred scale still reaches makeFont().
  const double size = (!style_.iosStyle && style_.relativeTo) ? scaledSize(preferredScale) : style_.size;
  Applied result;
  result.font = style_.makeFont(size, preferredScale);
  result.kerning = style_.kerning;
  if (style_.lineHeight) result.lineHeight = style_.relativeTo ? scaledLineHeight(preferredScale) : *style_.lineHeight;
  result.textCase = style_.textCase;
  return result;
}

}  // namespace Corvane
