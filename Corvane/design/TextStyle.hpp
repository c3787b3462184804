#pragma once

#include "SystemTextStyle.hpp"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace Corvane {

// One named look of text: family, size, weight and the spacing around the letters.
struct TextStyle {
  enum class Weight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
  enum class Design { standard, serif, rounded, monospaced };
  enum class Width { standard, condensed, expanded };
  enum class TextCase { uppercase, lowercase };

  std::optional<QString> family;  // absent: the system font
  double size = 13;               // points
  Weight weight = Weight::regular;
  Design design = Design::standard;  // used only where the system font is made
  Width width = Width::standard;
  bool italic = false;
  bool monospacedDigits = false;
  std::optional<double> lineHeight;  // exact line height; absent: the font's own
  double kerning = 0;                // extra space between characters (negative tightens)
  std::optional<TextCase> textCase;
  std::optional<SystemTextStyle> relativeTo;  // grow and shrink with the preferred text size
  std::optional<SystemTextStyle> iosStyle;    // the system font of that text style instead

  // The font for views, at `size` points (replacing the style's own size). Kerning and the
  // text case are carried by the font; the line height is the view's to apply.
  QFont makeFont(double atSize, double preferredScale = 1.0) const;
  // The font for text drawn by our own items and text documents: family, size, weight and
  // design only, never scaled.
  QFont layerFont() const;

  static const TextStyle& textDisplay();
  static const TextStyle& textLargeTitle();
  static const TextStyle& textTitle();
  static const TextStyle& textTitle2();
  static const TextStyle& textHeadline();
  static const TextStyle& textBody();
  static const TextStyle& textBodyLarge();
  static const TextStyle& textTranscript();
  static const TextStyle& textCallout();
  static const TextStyle& textCaption();
  static const TextStyle& textMicro();
  static const TextStyle& textMono();
  static const TextStyle& textMonoLarge();
  static const TextStyle& textShowMark();
  static const TextStyle& coverShow();
  static const TextStyle& coverTitle();
  static const TextStyle& coverNumber();

  // The seventeen named styles by name, in scale order.
  static QStringList names();
  static const TextStyle* named(QStringView name);
};

// Qt's weight for a text weight (ultra-light 100 ... black 900).
QFont::Weight fontWeight(TextStyle::Weight weight);

}  // namespace Corvane
