#pragma once

#include "TextStyle.hpp"

#include <QFont>
#include <optional>

namespace Corvane {

// A text style as it is applied to a view: the size and line height are scaled with the
// preferred text size only for a style made relative to a system text style.
class TextStyleModifier {
 public:
  struct Applied {
    QFont font;
    std::optional<double> lineHeight;  // exact line height; absent leaves the font's own
    double kerning = 0;
    std::optional<TextStyle::TextCase> textCase;  // absent clears a case set further out
  };

  explicit TextStyleModifier(TextStyle style);

  Applied applied(double preferredScale = 1.0) const;
  double scaledSize(double preferredScale) const;
  double scaledLineHeight(double preferredScale) const;

 private:
  TextStyle style_;
  SystemTextStyle base_;
};

}  // namespace Corvane
