/*
 * Checks that tones convert to and from their raw names, that each maps to a set of colour names
 * which the theme resolves for the current appearance, and that progress values become fractions
 * from 0 to 1. The tone list's order is part of what is checked, since names are compared by
 * position.
 */
#include "ColorCatalogue.hpp"
#include "Theme.hpp"
#include "Tone.hpp"

#include <gtest/gtest.h>
#include <cmath>

using namespace Corvane;
using namespace Qt::StringLiterals;

TEST(Tones, CasesInOrderAndMadeFromExactRawValues) {
  const char* raws[] = {"neutral", "accent", "success", "warning", "danger", "record"};
  ASSERT_EQ(Tones::all.size(), 6u);
  for (std::size_t i = 0; i < Tones::all.size(); ++i) {
    EXPECT_EQ(Tones::rawValue(Tones::all[i]), QString::fromLatin1(raws[i]));
    EXPECT_EQ(Tones::fromRaw(QString::fromLatin1(raws[i])), Tones::all[i]);
  }
  // Matching is exact: other capitals or a leading space give no tone rather than a near one.
  for (const auto* other : {u"Accent", u"NEUTRAL", u" record", u"", u"info"})
    EXPECT_FALSE(Tones::fromRaw(QStringView(other)).has_value()) << QString::fromUtf16(other).toStdString();
}

TEST(Tones, TagColours) {
  struct Case {
    Tone tone;
    const char16_t* background;
    const char16_t* icon;
    const char16_t* text;
  };
  const Case cases[] = {
      {Tone::neutral, u"fillSelected", u"secondaryLabelToken", u"secondaryLabelToken"},
      {Tone::accent, u"accentSoft", u"accentToken", u"accentStrong"},
      {Tone::success, u"successSoft", u"success", u"success"},
      {Tone::warning, u"warningSoft", u"warning", u"warning"},
      {Tone::danger, u"destructiveSoft", u"destructive", u"destructive"},
      {Tone::record, u"recordSoft", u"record", u"record"},
  };
  Theme* theme = Theme::shared();
  for (const auto& c : cases) {
    const auto colours = Tones::tagColors(c.tone);
    EXPECT_EQ(colours.background, QString::fromUtf16(c.background));
    EXPECT_EQ(colours.icon, QString::fromUtf16(c.icon));
    EXPECT_EQ(colours.text, QString::fromUtf16(c.text));
    // What views get: the colours of those sets in the current appearance.
    const auto shown = theme->toneColors(Tones::rawValue(c.tone), theme->dark());
    // Looking the name up in the catalogue ties the theme's answer to the table above; only the
    // text colour is compared this way.
    EXPECT_EQ(shown.value(u"text"_s).value<QColor>(), *ColorCatalogue::shared().set(colours.text, theme->appearance()));
  }
}

// NaN fails every comparison, so clamping alone wouldn't catch it; it counts as 0, as do a missing
// value and text that is no number.
TEST(TrackedProgress, FractionIsClamped) {
  struct Case {
    QVariant value;
    double fraction;
  };
  const Case cases[] = {
      {0.5, 0.5},  {1.2, 1.0},        {1.0, 1.0},          {0.0, 0.0},
      {-0.1, 0.0}, {QVariant(), 0.0}, {std::nan(""), 0.0}, {u"half"_s, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(Theme::trackedFraction(c.value), c.fraction) << c.value.toString().toStdString();
}
