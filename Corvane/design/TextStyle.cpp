/*
 * Holds the type scale and turns a style into a QFont. Each named style is a function-local static
 * built by make(), and table() ties the names to those functions for names() and named().
 * makeFont() applies the style at a size the caller gives, while layerFont() uses the style's own
 * size with only its family or design and its weight. Both get their base font from sized().
 * Neither applies the line height, so text layout has to.
 */
#include "TextStyle.hpp"

#include "DesignFonts.hpp"

#include <QFontDatabase>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

using W = TextStyle::Weight;
using D = TextStyle::Design;

// Sets neither family, iosStyle, width nor italic; those keep the defaults of TextStyle.
TextStyle make(double size, W weight, double lineHeight, double kerning, D design = D::standard,
               std::optional<TextStyle::TextCase> textCase = std::nullopt) {
  TextStyle style;
  style.size = size;
  style.weight = weight;
  style.design = design;
  style.lineHeight = lineHeight;
  style.kerning = kerning;
  style.textCase = textCase;
  return style;
}

constexpr auto upper = TextStyle::TextCase::uppercase;

// Sizes are logical pixels (one point of the type scale is one pixel of the window).
QFont sized(const QString& family, double size) {
  QFont font(family);
  // Clamped before rounding, so the conversion to int stays in range and Qt gets a pixel size
  // above 0: 0.3 becomes 1 and 12.5 becomes 13.
  font.setPixelSize(std::max(1, int(std::lround(std::clamp(size, 1.0, 4096.0)))));
  font.setKerning(true);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QString designFamily(D design) {
  switch (design) {
    case D::monospaced:
      return DesignFonts::monospacedFamily();
    case D::serif:
      return DesignFonts::serifFamily();
    case D::standard:
    case D::rounded:
      return DesignFonts::systemFamily();  // no rounded face on this system
  }
  return DesignFonts::systemFamily();
}

// The pairs hold functions rather than styles, so listing the names makes no style. A new named
// style needs a pair here and a larger array count, else named() does not find it.
const std::array<std::pair<const char16_t*, const TextStyle& (*)()>, 17>& table() {
  static const std::array<std::pair<const char16_t*, const TextStyle& (*)()>, 17> list{{
      {u"textDisplay", &TextStyle::textDisplay},
      {u"textLargeTitle", &TextStyle::textLargeTitle},
      {u"textTitle", &TextStyle::textTitle},
      {u"textTitle2", &TextStyle::textTitle2},
      {u"textHeadline", &TextStyle::textHeadline},
      {u"textBody", &TextStyle::textBody},
      {u"textBodyLarge", &TextStyle::textBodyLarge},
      {u"textTranscript", &TextStyle::textTranscript},
      {u"textCallout", &TextStyle::textCallout},
      {u"textCaption", &TextStyle::textCaption},
      {u"textMicro", &TextStyle::textMicro},
      {u"textMono", &TextStyle::textMono},
      {u"textMonoLarge", &TextStyle::textMonoLarge},
      {u"textShowMark", &TextStyle::textShowMark},
      {u"coverShow", &TextStyle::coverShow},
      {u"coverTitle", &TextStyle::coverTitle},
      {u"coverNumber", &TextStyle::coverNumber},
  }};
  return list;
}

}  // namespace

// The two lightest names cross over: ultraLight is the lightest here and maps to Qt's Thin (100),
// thin to ExtraLight (200).
QFont::Weight fontWeight(TextStyle::Weight weight) {
  switch (weight) {
    case W::ultraLight:
      return QFont::Thin;
    case W::thin:
      return QFont::ExtraLight;
    case W::light:
      return QFont::Light;
    case W::regular:
      return QFont::Normal;
    case W::medium:
      return QFont::Medium;
    case W::semibold:
      return QFont::DemiBold;
    case W::bold:
      return QFont::Bold;
    case W::heavy:
      return QFont::ExtraBold;
    case W::black:
      return QFont::Black;
  }
  return QFont::Normal;
}

// An iosStyle wins over a family, and a family over the design. preferredScale counts only for an
// iosStyle: body at 1.5 gives 19.5, set as 20 pixels.
QFont TextStyle::makeFont(double atSize, double preferredScale) const {
  (void)DesignFonts::registered();
  QFont font;
  if (iosStyle) {
    // The system font of that text style; the given size is not used.
    font = sized(designFamily(design),
                 SystemTextStyles::scaled(SystemTextStyles::baseSize(*iosStyle), *iosStyle, preferredScale));
  } else if (family) {
    // The family is not looked up first, unlike in layerFont(); where it is missing, Qt
    // substitutes another font.
    font = sized(*family, atSize);
  } else {
    font = sized(designFamily(design), atSize);
  }
  // These settings must follow the choice above, since sized() returns a new QFont that would
  // replace them.
  font.setWeight(fontWeight(weight));
  if (width == Width::condensed)
    font.setStretch(QFont::Condensed);
  else if (width == Width::expanded)
    font.setStretch(QFont::Expanded);
  if (italic) font.setItalic(true);
  // Absolute spacing is in pixels and does not grow with atSize: textDisplay keeps -1.2 at 22 as
  // at 44.
  font.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
  // Changes only how the text is drawn, not the string itself.
  font.setCapitalization(!textCase                          ? QFont::MixedCase
                         : *textCase == TextCase::uppercase ? QFont::AllUppercase
                                                            : QFont::AllLowercase);
  return font;
}

// Leaves out iosStyle, width, italic, kerning and case. A family that is not installed falls back
// to the design's.
QFont TextStyle::layerFont() const {
  (void)DesignFonts::registered();
  if (family && QFontDatabase::families().contains(*family)) {
    QFont font = sized(*family, size);
    font.setWeight(fontWeight(weight));
    return font;
  }
  QFont font = sized(designFamily(design), size);
  font.setWeight(fontWeight(weight));
  return font;
}

// Each named style is made once, on first use, and shared.
const TextStyle& TextStyle::textDisplay() {
  // C++ initializes a local static once even when several threads arrive together, and the
  // reference stays valid until the program exits.
  static const TextStyle s = make(44, W::bold, 48, -1.2);
  return s;
}
const TextStyle& TextStyle::textLargeTitle() {
  static const TextStyle s = make(28, W::semibold, 34, -0.5);
  return s;
}
const TextStyle& TextStyle::textTitle() {
  static const TextStyle s = make(20, W::semibold, 26, -0.3);
  return s;
}
const TextStyle& TextStyle::textTitle2() {
  static const TextStyle s = make(16, W::semibold, 22, -0.1);
  return s;
}
const TextStyle& TextStyle::textHeadline() {
  static const TextStyle s = make(13, W::semibold, 18, 0);
  return s;
}
const TextStyle& TextStyle::textBody() {
  static const TextStyle s = make(13, W::regular, 18, 0);
  return s;
}
const TextStyle& TextStyle::textBodyLarge() {
  static const TextStyle s = make(15, W::regular, 23, 0);
  return s;
}
const TextStyle& TextStyle::textTranscript() {
  static const TextStyle s = make(16, W::regular, 27, 0);
  return s;
}
const TextStyle& TextStyle::textCallout() {
  static const TextStyle s = make(12, W::regular, 16, 0);
  return s;
}
const TextStyle& TextStyle::textCaption() {
  static const TextStyle s = make(11, W::medium, 14, 0);
  return s;
}
const TextStyle& TextStyle::textMicro() {
  static const TextStyle s = make(10, W::semibold, 12, 0.6, D::standard, upper);
  return s;
}
const TextStyle& TextStyle::textMono() {
  static const TextStyle s = make(11, W::regular, 14, 0, D::monospaced);
  return s;
}
const TextStyle& TextStyle::textMonoLarge() {
  static const TextStyle s = make(30, W::light, 34, -0.5, D::monospaced);
  return s;
}
const TextStyle& TextStyle::textShowMark() {
  static const TextStyle s = make(11, W::heavy, 14, -0.3);
  return s;
}
const TextStyle& TextStyle::coverShow() {
  static const TextStyle s = make(11, W::bold, 14, 0.6, D::standard, upper);
  return s;
}
const TextStyle& TextStyle::coverTitle() {
  static const TextStyle s = make(26, W::bold, 30, 0);
  return s;
}
const TextStyle& TextStyle::coverNumber() {
  static const TextStyle s = make(11, W::semibold, 14, 0, D::monospaced);
  return s;
}

QStringList TextStyle::names() {
  QStringList list;
  for (const auto& [name, style] : table()) list.append(QString::fromUtf16(name));
  return list;
}

// Matches exactly, case included, and gives null for an unknown name. The pointer is to the shared
// static, so the caller must not delete it. A lookup makes only the style it finds.
const TextStyle* TextStyle::named(QStringView name) {
  for (const auto& [styleName, style] : table())
    if (name == QStringView(styleName)) return &style();
  return nullptr;
}

}  // namespace Corvane
