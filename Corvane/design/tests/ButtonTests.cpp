/*
 * Checks the plain rules behind buttons, layout widths, capsule hit areas and accessible reading
 * by calling the helpers directly, with no window or event loop. Most tests walk a table of
 * literal inputs and expected results, so a new rule usually means a new row. The tests share no
 * state and can run in any order. Numbers are compared exactly, not within a tolerance.
 */
#include "ButtonLook.hpp"
#include "Capsule.hpp"
#include "Components.hpp"
#include "LayoutSize.hpp"
#include "ReadAsOne.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

// Pins both directions between raw strings and styles, and the order of the lists, since position
// i here must match position i there.
TEST(ButtonLook, CasesInOrderFromExactRawValues) {
  const char* styles[] = {"primary", "secondary", "ghost", "accent", "record", "destructive"};
  // The bound comes from ButtonLook::styles, so a style added there needs its raw string at the
  // same position in the local array. The size loop below follows the same rule.
  for (std::size_t i = 0; i < ButtonLook::styles.size(); ++i) {
    EXPECT_EQ(ButtonLook::rawValue(ButtonLook::styles[i]), QString::fromLatin1(styles[i]));
    EXPECT_EQ(ButtonLook::styleFromRaw(QString::fromLatin1(styles[i])), ButtonLook::styles[i]);
  }
  const char* sizes[] = {"small", "regular", "large"};
  for (std::size_t i = 0; i < ButtonLook::sizes.size(); ++i)
    EXPECT_EQ(ButtonLook::sizeFromRaw(QString::fromLatin1(sizes[i])), ButtonLook::sizes[i]);
  // Matching respects case, and an unknown name gives an empty optional rather than falling back
  // to some default style or size.
  EXPECT_FALSE(ButtonLook::styleFromRaw(u"Primary").has_value());
  EXPECT_FALSE(ButtonLook::sizeFromRaw(u"medium").has_value());
}

TEST(ButtonLook, MetricsAndColours) {
  struct Metric {
    ButtonLook::Size size;
    double icon, gap, inset, height;
    const char16_t* style;
  };
  const Metric metrics[] = {
      {ButtonLook::Size::small, 10, 5, 11, 26, u"textCaption"},
      {ButtonLook::Size::regular, 12, 6, 14, 30, u"textHeadline"},
      {ButtonLook::Size::large, 14, 8, 20, 42, u"textTitle2"},
  };
  for (const auto& m : metrics) {
    const auto got = ButtonLook::metrics(m.size);
    EXPECT_EQ(got.iconSize, m.icon);
    EXPECT_EQ(got.gap, m.gap);
    EXPECT_EQ(got.inset, m.inset);
    EXPECT_EQ(got.height, m.height);
    EXPECT_EQ(got.titleStyle, QString::fromUtf16(m.style));
  }
  // Fill, content and border hold token names, not colours, so this table stays the same in light
  // and dark.
  struct Colour {
    ButtonLook::Style style;
    const char16_t *fill, *content, *border;
    double width;
  };
  const Colour colours[] = {
      {ButtonLook::Style::primary, u"cream", u"onCream", u"clearToken", 0},
      {ButtonLook::Style::secondary, u"fillSelected", u"labelToken", u"glassStroke", 0.5},
      {ButtonLook::Style::ghost, u"clearToken", u"secondaryLabelToken", u"clearToken", 0},
      {ButtonLook::Style::accent, u"accentToken", u"onAccent", u"clearToken", 0},
      {ButtonLook::Style::record, u"record", u"onRecord", u"clearToken", 0},
      {ButtonLook::Style::destructive, u"destructiveSoft", u"destructive", u"clearToken", 0},
  };
  for (const auto& c : colours) {
    const auto got = ButtonLook::colors(c.style);
    EXPECT_EQ(got.fill, QString::fromUtf16(c.fill));
    EXPECT_EQ(got.content, QString::fromUtf16(c.content));
    EXPECT_EQ(got.border, QString::fromUtf16(c.border));
    // Exact comparison works because 0 and 0.5 have exact binary forms; a width such as 0.1 would
    // depend on both sides using the same type.
    EXPECT_EQ(got.borderWidth, c.width);
  }
}

TEST(ButtonLook, NaturalWidthHasGapOnlyWithIcon) {
  // A small button with an icon: 11 + 10 + 5 + title + 11.
  EXPECT_EQ(ButtonLook::naturalWidth(ButtonLook::Size::small, true, 60), 97);
  // Without an icon both the icon and its gap drop out: 11 + 60 + 11 = 82.
  EXPECT_EQ(ButtonLook::naturalWidth(ButtonLook::Size::small, false, 60), 82);
}

// Natural is the content's width, offered the room given, if any. A fixed rule ignores both, so 50
// wins over content of 80. A range clamps: an offer of 300 with min 100 and max 200 gives 200.
// With no offer it starts from the ideal, or else from the natural width, so min 120 with content
// of 150 gives 150.
TEST(LayoutSize, WidthRules) {
  struct Case {
    const char* name;
    QVariant rule;
    double natural;
    std::optional<double> offered;
    double width;
  };
  const Case cases[] = {
      {"absent is hug", QVariant(), 80, 300, 80},
      {"hug", u"hug"_s, 80, 300, 80},
      {"fixed narrower than content", 50, 80, 300, 50},
      {"fixed map", QVariantMap{{u"fixed"_s, 120}}, 80, std::nullopt, 120},
      {"fill takes the offer", u"fill"_s, 80, 300, 300},
      {"fill without an offer hugs", u"fill"_s, 80, std::nullopt, 80},
      {"range min only, small content", QVariantMap{{u"min"_s, 120}}, 80, std::nullopt, 120},
      {"range min only, grows with content", QVariantMap{{u"min"_s, 120}}, 150, std::nullopt, 150},
      {"range min and max take the offer", QVariantMap{{u"min"_s, 100}, {u"max"_s, 200}}, 80, 300, 200},
      {"range ideal without offer", QVariantMap{{u"min"_s, 100}, {u"ideal"_s, 160}, {u"max"_s, 200}}, 80, std::nullopt,
       160},
      {"range max only caps", QVariantMap{{u"max"_s, 60}}, 80, 300, 60},
      {"nonsense is hug", u"wide"_s, 80, 300, 80},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LayoutSize::fromVariant(c.rule).resolve(c.natural, c.offered), c.width) << c.name;
}

// The edge itself counts as inside: (15, 0) lies exactly 15 from the left centre (15, 15). The
// point (4, 4) is about 15.6 from that centre, so it falls outside although it is within the
// bounding rectangle.
TEST(Capsule, HitShapeLeavesCornersOut) {
  struct Case {
    double x, y;
    bool inside;
  };
  // A 100 × 30 pill: the ends are half circles of radius 15.
  const Case cases[] = {
      {50, 15, true},  {0.5, 15, true}, {99.5, 15, true}, {15, 0, true},   {1, 1, false},
      {99, 29, false}, {4, 4, false},   {-1, 15, false},  {50, 31, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Capsule::contains(c.x, c.y, 100, 30), c.inside) << c.x << "," << c.y;
}

TEST(ReadAsOne, ValueAndSelectionOnlyForSelectableElements) {
  // A sidebar row with a detail, current: title, detail and selected.
  auto read = ReadAsOne::of(u"Home"_s, u"3 episodes"_s, true);
  EXPECT_EQ(read.name, u"Home"_s);
  EXPECT_EQ(read.value, u"3 episodes"_s);
  EXPECT_EQ(read.selected, true);
  // Not selected: the trait is taken away, the value stays.
  read = ReadAsOne::of(u"Home"_s, u"3 episodes"_s, false);
  // Selected is an optional, and an empty one does not equal false, so this also proves that the
  // state is present. Unselected and not selectable stay distinct.
  EXPECT_EQ(read.selected, false);
  EXPECT_EQ(read.value, u"3 episodes"_s);
  // A value without a selected state is not read (buttons and tags pass neither).
  read = ReadAsOne::of(u"Stop"_s, u"ignored"_s, std::nullopt);
  EXPECT_FALSE(read.value.has_value());
  EXPECT_FALSE(read.selected.has_value());
  // Views pass an empty detail as no value.
  const auto shown = Components::readAsOne(u"Home"_s, u""_s, true);
  // An empty QString equals a null one, so this holds whether the entry is missing or holds empty
  // text.
  EXPECT_EQ(shown.value(u"value"_s).toString(), QString());
  EXPECT_TRUE(shown.value(u"selectable"_s).toBool());
  EXPECT_TRUE(shown.value(u"selected"_s).toBool());
}
