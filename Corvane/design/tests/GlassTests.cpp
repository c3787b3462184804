/*
 * Checks the packing of glass settings into the vectors handed to the shader. The first test
 * compares shape and colours with the shared colour catalogue; the second computes a place with
 * placeIn and feeds it to make.
 */
#include "ColorCatalogue.hpp"
#include "GlassArguments.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

TEST(GlassArguments, ShapeAndBody) {
  struct Case {
    const char* name;
    std::optional<double> radius;
    std::optional<QString> surface;
    Appearance appearance;
    double scale;
    // x is the corner radius, 10000 when none is given. y is 1 / scale, so two pixels a point give
    // 0.5. z and w are 0.85 and 0.8 for bare glass and 0 with a surface.
    QVector4D shape;
    float dark;
  };
  const Case cases[] = {
      {"capsule, bare, dark", std::nullopt, std::nullopt, Appearance::dark, 1, {10000, 1, 0.85f, 0.8f}, 1},
      {"rounded 22, bare, light", 22, std::nullopt, Appearance::light, 1, {22, 1, 0.85f, 0.8f}, 0},
      {"surface, two pixels a point", std::nullopt, u"surface"_s, Appearance::dark, 2, {10000, 0.5f, 0, 0}, 1},
  };
  for (const auto& c : cases) {
    const auto a = GlassArguments::make({c.radius}, c.surface, c.appearance, c.scale, {});
    EXPECT_EQ(a.shape, c.shape) << c.name;
    EXPECT_EQ(a.bg.w(), c.dark) << c.name;
    // Without a surface the body takes the bg colour of the same appearance.
    const QColor body = *ColorCatalogue::shared().set(c.surface.value_or(u"bg"_s), c.appearance);
    EXPECT_FLOAT_EQ(a.bg.x(), float(body.redF())) << c.name;
    EXPECT_EQ(a.blue.w(), 820) << c.name;
    EXPECT_EQ(a.teal.w(), 760) << c.name;
    const QColor teal = *ColorCatalogue::shared().set(u"ambientTeal"_s, c.appearance);
    EXPECT_FLOAT_EQ(a.teal.y(), float(teal.greenF())) << c.name;
  }
}

TEST(GlassArguments, Place) {
  // Before any geometry: origin (0, 0), window (1, 1).
  const auto first = GlassArguments::make({22}, std::nullopt, Appearance::dark, 1, {});
  EXPECT_EQ(first.place, QVector4D(0, 0, 1, 1));
  // Outside any light space: the glass's own size.
  EXPECT_EQ(GlassArguments::placeIn(std::nullopt, QRectF(30, 40, 200, 50), QSizeF(200, 50)),
            (GlassArguments::Place{{0, 0}, {200, 50}}));
  // At (30, 40) in a 1300 × 800 light: the light's corner is (−30, −40) in the glass's terms.
  const auto place = GlassArguments::placeIn(QRectF(-30, -40, 1300, 800), QRectF(30, 40, 200, 50), QSizeF(200, 50));
  // The origin equals the glass's corner less the light's, 30 − (−30) = 60 and 40 − (−40) = 80,
  // and the window is the light's size.
  EXPECT_EQ(place, (GlassArguments::Place{{60, 80}, {1300, 800}}));
  const auto a = GlassArguments::make({22}, std::nullopt, Appearance::dark, 1, place);
  EXPECT_EQ(a.place, QVector4D(60, 80, 1300, 800));
}
