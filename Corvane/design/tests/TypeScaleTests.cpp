/*
 * Checks the named text styles and the two ways a font is made from one. A style is a plain value:
 * the modifier applies it at a preferred size and yields a font with a line height, while the
 * layer font is made from the style alone. Sizes stay fixed unless a style is relative to a system
 * text size, and the tests get such styles by changing copies of the shared named ones.
 */
#include "DesignFonts.hpp"
#include "TextStyle.hpp"
#include "TextStyleModifier.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

using W = TextStyle::Weight;

// The expected values of one named style; mono picks the font family and upper the capitals, which
// are checked on the applied font.
struct Scale {
  const char* name;
  double size;
  W weight;
  double lineHeight;
  double kerning;
  bool mono;
  bool upper;
};

const Scale scale[] = {
    {"textDisplay", 44, W::bold, 48, -1.2, false, false},   {"textLargeTitle", 28, W::semibold, 34, -0.5, false, false},
    {"textTitle", 20, W::semibold, 26, -0.3, false, false}, {"textTitle2", 16, W::semibold, 22, -0.1, false, false},
    {"textHeadline", 13, W::semibold, 18, 0, false, false}, {"textBody", 13, W::regular, 18, 0, false, false},
    {"textBodyLarge", 15, W::regular, 23, 0, false, false}, {"textTranscript", 16, W::regular, 27, 0, false, false},
    {"textCallout", 12, W::regular, 16, 0, false, false},   {"textCaption", 11, W::medium, 14, 0, false, false},
    {"textMicro", 10, W::semibold, 12, 0.6, false, true},   {"textMono", 11, W::regular, 14, 0, true, false},
    {"textMonoLarge", 30, W::light, 34, -0.5, true, false}, {"textShowMark", 11, W::heavy, 14, -0.3, false, false},
    {"coverShow", 11, W::bold, 14, 0.6, false, true},       {"coverTitle", 26, W::bold, 30, 0, false, false},
    {"coverNumber", 11, W::semibold, 14, 0, true, false},
};

}  // namespace

TEST(TypeScale, NamedStylesAppliedAtFixedSizesWhateverThePreferredSize) {
  // The count matches the rows of the table, so a style added without a row here fails the test.
  ASSERT_EQ(TextStyle::names().size(), 17);
  for (const auto& row : scale) {
    const TextStyle* style = TextStyle::named(QString::fromLatin1(row.name));
    ASSERT_NE(style, nullptr) << row.name;
    EXPECT_EQ(style->size, row.size) << row.name;
    EXPECT_EQ(style->weight, row.weight) << row.name;
    EXPECT_EQ(style->lineHeight, row.lineHeight) << row.name;
    EXPECT_EQ(style->kerning, row.kerning) << row.name;
    EXPECT_FALSE(style->family.has_value());
    // With nothing to be relative to, the preferred sizes tried below must leave font and line
    // height alone.
    EXPECT_FALSE(style->relativeTo.has_value());
    EXPECT_FALSE(style->iosStyle.has_value());
    EXPECT_FALSE(style->italic || style->monospacedDigits);
    for (const double preferred : {1.0, 1.5, 0.8}) {
      const auto applied = TextStyleModifier(*style).applied(preferred);
      EXPECT_EQ(applied.font.pixelSize(), int(row.size)) << row.name << " at " << preferred;
      EXPECT_EQ(applied.lineHeight, row.lineHeight) << row.name;
      EXPECT_EQ(applied.font.weight(), fontWeight(row.weight)) << row.name;
      // Qt keeps letter spacing in steps of 1/64 of a pixel, so -1.2 can't be stored exactly and
      // the comparison allows one step.
      EXPECT_NEAR(applied.font.letterSpacing(), row.kerning, 1.0 / 64) << row.name;
      EXPECT_EQ(applied.font.letterSpacingType(), QFont::AbsoluteSpacing);
      EXPECT_EQ(applied.font.capitalization(), row.upper ? QFont::AllUppercase : QFont::MixedCase) << row.name;
      EXPECT_EQ(applied.font.family(), row.mono ? DesignFonts::monospacedFamily() : DesignFonts::systemFamily())
          << row.name;
    }
  }
  // Names are matched with their case, and an unknown one gives null rather than a default style.
  EXPECT_EQ(TextStyle::named(u"TextBody"), nullptr);
  // Each named style is made once and shared.
  EXPECT_EQ(&TextStyle::textBody(), TextStyle::named(u"textBody"));
}

TEST(TypeScale, StylesRelativeToATextSizeGrowWithThePreferredSize) {
  // A copy is changed here; the named style is shared and has to stay fixed for the other tests.
  TextStyle relative = TextStyle::textBody();
  relative.relativeTo = SystemTextStyle::body;
  const auto standard = TextStyleModifier(relative).applied(1.0);
  const auto larger = TextStyleModifier(relative).applied(1.5);
  EXPECT_EQ(standard.font.pixelSize(), 13);
  // 13 × 1.5 = 19.5 is no whole pixel size, so only growth is asked for; the line height isn't
  // bound to whole pixels and is exactly 18 × 1.5 = 27.
  EXPECT_GT(larger.font.pixelSize(), standard.font.pixelSize());
  ASSERT_TRUE(larger.lineHeight && standard.lineHeight);
  EXPECT_DOUBLE_EQ(*larger.lineHeight, 27.0);

  // With a system text style the font is that style's; the line height still scales.
  TextStyle ios = relative;
  ios.iosStyle = SystemTextStyle::largeTitle;
  const auto shown = TextStyleModifier(ios).applied(1.5);
  // The base size is that of the system style and not the 13 of the text style; the product is cut
  // to whole pixels.
  EXPECT_EQ(shown.font.pixelSize(), int(SystemTextStyles::baseSize(SystemTextStyle::largeTitle) * 1.5));
  EXPECT_DOUBLE_EQ(*shown.lineHeight, 27.0);

  // No line height of its own: none is set, scaled or not.
  TextStyle open = relative;
  open.lineHeight.reset();
  EXPECT_FALSE(TextStyleModifier(open).applied(1.5).lineHeight.has_value());
}

TEST(TypeScale, FamilyAndDesignPaths) {
  TextStyle family = TextStyle::textMono();
  family.family = DesignFonts::systemFamily();
  // A view font of a family uses the family; the design plays no part.
  EXPECT_EQ(family.makeFont(family.size).family(), DesignFonts::systemFamily());
  EXPECT_EQ(family.layerFont().family(), DesignFonts::systemFamily());
  // A family that cannot be found falls back to the monospaced system font for layers.
  family.family = u"No Such Family 1234"_s;
  // The two paths differ for a missing family: the layer font checks that it exists, while the
  // view font keeps the name as given and leaves the substitute to Qt.
  EXPECT_EQ(family.layerFont().family(), DesignFonts::monospacedFamily());
  EXPECT_EQ(family.makeFont(11).family(), u"No Such Family 1234"_s);

  const QFont mono = TextStyle::textMono().layerFont();
  EXPECT_EQ(mono.family(), DesignFonts::monospacedFamily());
  EXPECT_EQ(mono.pixelSize(), 11);
  // Weight and size come from the style itself, since no preferred size is passed on this path.
  EXPECT_EQ(mono.weight(), QFont::Normal);
  const QFont caption = TextStyle::textCaption().layerFont();
  EXPECT_EQ(caption.family(), DesignFonts::systemFamily());
  EXPECT_EQ(caption.pixelSize(), 11);
  EXPECT_EQ(caption.weight(), QFont::Medium);
  // Layer fonts carry no spacing or case.
  EXPECT_EQ(TextStyle::textMicro().layerFont().capitalization(), QFont::MixedCase);

  TextStyle styled = TextStyle::textBody();
  styled.italic = true;
  styled.width = TextStyle::Width::condensed;
  const QFont font = styled.makeFont(13);
  EXPECT_TRUE(font.italic());
  // Qt holds the width of a font as a stretch in percent, so the condensed width arrives as a
  // number.
  EXPECT_EQ(font.stretch(), int(QFont::Condensed));
}

// The first two pairs look crossed but are in order: ultraLight is the lightest weight here and
// Thin the lightest in Qt, so matching them by similar names would swap the two.
TEST(TypeScale, WeightsInOrder) {
  const std::pair<W, QFont::Weight> weights[] = {
      {W::ultraLight, QFont::Thin}, {W::thin, QFont::ExtraLight}, {W::light, QFont::Light},
      {W::regular, QFont::Normal},  {W::medium, QFont::Medium},   {W::semibold, QFont::DemiBold},
      {W::bold, QFont::Bold},       {W::heavy, QFont::ExtraBold}, {W::black, QFont::Black},
  };
  for (const auto& [weight, font] : weights) EXPECT_EQ(fontWeight(weight), font);
}
