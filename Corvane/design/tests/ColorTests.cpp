/*
 * Checks the way from a token or literal text to a QColor, and the theme that serves colours for
 * the current appearance. Expected token colours are read from ColorCatalogue, so those tests
 * prove that names reach the right set, not what the colours are. Literals are instead compared
 * with channels written out by hand. The theme test changes the shared Theme and leaves it dark,
 * so a test that depends on the appearance must set it first.
 */
#include "Color.hpp"
#include "ColorCatalogue.hpp"
#include "Theme.hpp"

#include <gtest/gtest.h>
#include <QSet>
#include <optional>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

// Channels run from 0 to 1, but a colour channel may exceed 1, as 300 / 255 does below.
struct Rgba {
  double r, g, b, a;
};

// QColor rounds channels when it stores them, so exact equality could fail. The tolerance is still
// finer than one 8-bit step (1/255, about 0.004), so a channel off by one step is caught.
void expectColour(const QColor& colour, Rgba want, const QString& what) {
  EXPECT_NEAR(colour.redF(), want.r, 1e-3) << what.toStdString();
  EXPECT_NEAR(colour.greenF(), want.g, 1e-3) << what.toStdString();
  EXPECT_NEAR(colour.blueF(), want.b, 1e-3) << what.toStdString();
  EXPECT_NEAR(colour.alphaF(), want.a, 1e-3) << what.toStdString();
}

}  // namespace

TEST(ColorTokens, EveryTokenGivesItsOwnSetInLightAndDark) {
  const auto& catalogue = ColorCatalogue::shared();
  // A token added or removed must change this count, and the set count at the end of the test with
  // it.
  ASSERT_EQ(Color::tokens().size(), 71u);
  QSet<QString> seen;
  for (const auto& [token, set] : Color::tokens()) {
    EXPECT_FALSE(seen.contains(token)) << token.toStdString();
    seen.insert(token);
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
      const auto stored = catalogue.set(set, appearance);
      // Asserts rather than expects, because the next line dereferences the optional.
      ASSERT_TRUE(stored.has_value()) << set.toStdString() << " has no colour";
      EXPECT_EQ(Color::design(token, appearance), *stored) << token.toStdString();
    }
  }
  // 71 token sets and the accent colour.
  EXPECT_EQ(catalogue.setNames().size(), 72);
  EXPECT_TRUE(catalogue.set(u"AccentColor"_s, Appearance::light).has_value());
}

TEST(ColorTokens, PlatformNamesCarryTheTokenSuffix) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"$label", u"labelToken"},
      {u"$secondaryLabel", u"secondaryLabelToken"},
      {u"$tertiaryLabel", u"tertiaryLabelToken"},
      {u"$quaternaryLabel", u"quaternaryLabelToken"},
      {u"$separator", u"separatorToken"},
      {u"$accent", u"accentToken"},
      {u"$clear", u"clearToken"},
      {u"$bg", u"bg"},
      {u"$surfaceRaised", u"surfaceRaised"},
      {u"$cream", u"cream"},
  };
  for (const auto& [token, set] : cases)
    EXPECT_EQ(Color::setOf(QStringView(token)), QString::fromUtf16(set)) << QString::fromUtf16(token).toStdString();
  // Tokens match exactly: case, surrounding spaces and the dollar sign all matter, and a set name
  // such as labelToken is not itself a token. None of these texts is a colour literal either, so
  // each ends as transparent.
  for (const auto* notToken : {u"$labelToken", u"$Bg", u" $bg", u"$bg ", u"bg", u"$system.Label"})
    EXPECT_EQ(Color::design(QStringView(notToken), Appearance::dark), QColor(Qt::transparent))
        << QString::fromUtf16(notToken).toStdString();
}

TEST(ColorTokens, DarkAndLightDifferWhereTextMustStayReadable) {
  for (const auto* token : {u"$bg", u"$surface", u"$label", u"$secondaryLabel"})
    EXPECT_NE(Color::design(QStringView(token), Appearance::light),
              Color::design(QStringView(token), Appearance::dark));
}

TEST(ColorTokens, SystemTokensGivePlatformColours) {
  const auto& catalogue = ColorCatalogue::shared();
  ASSERT_EQ(Color::systemTokens().size(), 37u);
  for (const auto& [token, platform] : Color::systemTokens()) {
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
      // AccentColor is stored among the catalogue's sets, while the other platform names are
      // looked up in its platform colours.
      const auto stored =
          platform == u"AccentColor"_s ? catalogue.set(platform, appearance) : catalogue.platform(platform, appearance);
      ASSERT_TRUE(stored.has_value()) << platform.toStdString();
      EXPECT_EQ(Color::design(token, appearance), *stored) << token.toStdString();
    }
  }
  EXPECT_EQ(Color::design(u"$system.gray4", Appearance::dark), Color::design(u"$system.gray", Appearance::dark));
  EXPECT_EQ(Color::design(u"$system.label", Appearance::light),
            *catalogue.platform(u"labelColor"_s, Appearance::light));
  EXPECT_EQ(Color::design(u"$system.tint", Appearance::light), *catalogue.set(u"AccentColor"_s, Appearance::light));
  // Two accents exist side by side: $accent uses the set accentToken, $system.tint uses
  // AccentColor.
  EXPECT_NE(Color::platformOf(u"$accent"), Color::platformOf(u"$system.tint"));
  EXPECT_EQ(Color::setOf(u"$accent"), u"accentToken"_s);
}

// A short hex digit is doubled, so the 8 in #FFF8 becomes 0x88, or 136. Alpha is clamped to 0 to
// 1, which turns 128 into 1 and -2 into 0, but colour channels are not. Parts that are no number
// are skipped before counting, so rgb(10, x, 20, 30) has three channels and no alpha. Spaces, tabs
// and no-break spaces around a name are ignored, yet a trailing line break makes #fff invalid.
TEST(ColorLiterals, FormsAndTheirColours) {
  struct Case {
    const char16_t* text;
    std::optional<Rgba> colour;
  };
  const Case cases[] = {
      {u" WHITE ", Rgba{1, 1, 1, 1}},
      {u"\twhite\u00a0", Rgba{1, 1, 1, 1}},
      {u"black", Rgba{0, 0, 0, 1}},
      {u"Transparent", Rgba{0, 0, 0, 0}},
      {u"clear", Rgba{0, 0, 0, 0}},
      {u"#fff", Rgba{1, 1, 1, 1}},
      {u"#FFF8", Rgba{1, 1, 1, 136 / 255.0}},
      {u"#336699", Rgba{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1}},
      {u"#00000080", Rgba{0, 0, 0, 128 / 255.0}},
      {u"#12345", std::nullopt},
      {u"#12G", std::nullopt},
      {u"#", std::nullopt},
      {u"#fff\n", std::nullopt},
      {u"rgb(255, 0, 0)", Rgba{1, 0, 0, 1}},
      {u"RGBA(0,0,0,0.5)", Rgba{0, 0, 0, 0.5}},
      {u"rgba(0,0,0,128)", Rgba{0, 0, 0, 1}},
      {u"rgba(0,0,0,-2)", Rgba{0, 0, 0, 0}},
      {u"rgba(10,20,30)", Rgba{10 / 255.0, 20 / 255.0, 30 / 255.0, 1}},
      {u"rgb(0,0,0,0.25)", Rgba{0, 0, 0, 0.25}},
      {u"rgb(10, x, 20, 30)", Rgba{10 / 255.0, 20 / 255.0, 30 / 255.0, 1}},
      {u"rgb(1,,2, 3)", Rgba{1 / 255.0, 2 / 255.0, 3 / 255.0, 1}},
      {u"rgb(300, 0, 0)", Rgba{300 / 255.0, 0, 0, 1}},
      {u"rgb(1,2)", std::nullopt},
      {u"rgb(1,2,3", std::nullopt},
      {u"hsl(1,2,3)", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    const auto colour = Color::literal(text);
    // Comparing presence first makes both dereferences below valid.
    ASSERT_EQ(colour.has_value(), c.colour.has_value()) << text.toStdString();
    if (colour) expectColour(*colour, *c.colour, text);
    // Through the token path a literal gives the same colour, and nothing gives clear.
    expectColour(Color::design(text, Appearance::dark), c.colour.value_or(Rgba{0, 0, 0, 0}), text);
  }
}

// 300 / 255 is about 1.18, and the value must survive in the QColor instead of being cut to 1.
TEST(ColorLiterals, ChannelsAboveOneStay) {
  const QColor red = Color::design(u"rgb(300,0,0)", Appearance::light);
  EXPECT_GT(red.redF(), 1.0f);
}

TEST(ThemeColours, FollowTheAppearance) {
  Theme* theme = Theme::shared();
  theme->setDark(false);
  EXPECT_EQ(theme->colors()->value(u"labelToken"_s).value<QColor>(),
            *ColorCatalogue::shared().set(u"labelToken"_s, Appearance::light));
  // Colours are read again after the switch, so a theme that kept its light values would fail
  // here.
  theme->setDark(true);
  EXPECT_EQ(theme->colors()->value(u"labelToken"_s).value<QColor>(),
            *ColorCatalogue::shared().set(u"labelToken"_s, Appearance::dark));
  // The theme's accent key gives AccentColor, unlike the token $accent, which leads to
  // accentToken.
  EXPECT_EQ(theme->colors()->value(u"accent"_s).value<QColor>(),
            *ColorCatalogue::shared().set(u"AccentColor"_s, Appearance::dark));
  EXPECT_EQ(theme->design(u"$bg"_s), *ColorCatalogue::shared().set(u"bg"_s, Appearance::dark));
}
