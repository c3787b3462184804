/*
 * Checks how a picture is turned into four numbers (lightness, hue, colourfulness and busyness)
 * and how those numbers are put into words. Plain and half-and-half pictures go through
 * CoverFeel::read and then description(), while the band edges are tried on hand-made CoverFeel
 * values, so a wording failure can be told apart from a measuring one. The last test adds the step
 * before, reading a scaled picture from a file. The tests share no state, and each builds its own
 * pictures.
 */
#include "CoverFeel.hpp"
#include "CoverPhoto.hpp"
#include "Pictures.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace PackagePictures;

// The percentages pin the luminance weights, which work on the plain 0 to 255 channel values: (40,
// 90, 200) gives (0.2126 × 40 + 0.7152 × 90 + 0.0722 × 200) / 255 = 0.342, said as 34%.
TEST(CoverFeel, ReadsMadePicturesInWords) {
  QImage clear(64, 64, QImage::Format_ARGB32_Premultiplied);
  clear.fill(Qt::transparent);
  QImage halves(48, 48, QImage::Format_RGB32);
  halves.fill(Qt::white);
  // The temporary painter is gone at the end of this statement, so the drawing is finished before
  // the image is copied into the table. Black fills the upper 24 of 48 rows.
  QPainter(&halves).fillRect(0, 0, 48, 24, Qt::black);
  struct Case {
    const char* name;
    QImage image;
    const char* words;
  };
  // The halves come out as 100% light, not 50%: the ground is a middle pixel's luminance, not a
  // mean, and with equal halves the lighter one is taken. The clear picture reads as black.
  const Case cases[] = {
      {"transparent", clear, "a dark ground (lightness 0%), hardly any colour, little standing out of it, lots of space"},
      {"white", flat(Qt::white), "a light ground (lightness 100%), hardly any colour, little standing out of it, lots of space"},
      {"pure red", flat(QColor(255, 0, 0)), "a dark ground (lightness 21%), a strong red, little standing out of it, lots of space"},
      {"halves", halves, "a light ground (lightness 100%), hardly any colour, much standing out of it"},
      {"grey", flat(QColor(128, 128, 128)), "a mid-toned ground (lightness 50%), hardly any colour, little standing out of it, lots of space"},
      {"blue", flat(QColor(40, 90, 200)), "a mid-toned ground (lightness 34%), a strong blue, little standing out of it, lots of space"},
      {"sage", flat(QColor(120, 140, 110)), "a mid-toned ground (lightness 52%), a muted green, little standing out of it, lots of space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto feel = CoverFeel::read(c.image);
    // The result is dereferenced below, so an empty one has to end the test here.
    ASSERT_TRUE(feel);
    EXPECT_EQ(feel->description().toStdString(), c.words);
  }
  const auto red = CoverFeel::read(flat(QColor(255, 0, 0)));
  EXPECT_NEAR(red->lightness, 0.2126, 1e-9);
  EXPECT_DOUBLE_EQ(red->hue, 0);
  const auto halvesFeel = CoverFeel::read(halves);
  // The black half lies a full 1.0 from the white ground, so half of the pixels stand out.
  EXPECT_DOUBLE_EQ(halvesFeel->busyness, 0.5);
  // A grey has no hue of its own; 0 is the agreed value, the same as for pure red, so hue means
  // something only together with colourfulness.
  const auto grey = CoverFeel::read(flat(QColor(90, 90, 90)));
  EXPECT_DOUBLE_EQ(grey->hue, 0);
  EXPECT_DOUBLE_EQ(grey->colourfulness, 0);
  EXPECT_EQ(CoverFeel::read(QImage()), std::nullopt);
}

TEST(CoverFeel, SaysEveryBandEdge) {
  struct Case {
    CoverFeel feel;
    const char* words;
  };
  // The values are lightness, hue in degrees, colourfulness and busyness. Lightness is mid-toned
  // from 0.25 to 0.7, both included; colour is muted from 0.15 to 0.5, both included; shapes stand
  // out from 0.08 and much from 0.25. The band is chosen from the unrounded number, so 0.2499 is
  // dark although it is written as 25%, and 0.125 is written as 13%. Red lies on both sides of 0
  // degrees: 14.9 and 335 are both red.
  const Case cases[] = {
      {{0.25, 0, 0, 0}, "a mid-toned ground (lightness 25%), hardly any colour, little standing out of it, lots of space"},
      {{0.7, 0, 0, 0}, "a mid-toned ground (lightness 70%), hardly any colour, little standing out of it, lots of space"},
      {{0.2499, 0, 0, 0}, "a dark ground (lightness 25%), hardly any colour, little standing out of it, lots of space"},
      {{0.7001, 0, 0, 0}, "a light ground (lightness 70%), hardly any colour, little standing out of it, lots of space"},
      {{0.125, 0, 0, 0}, "a dark ground (lightness 13%), hardly any colour, little standing out of it, lots of space"},
      {{0.5, 15, 0.15, 0}, "a mid-toned ground (lightness 50%), a muted orange, little standing out of it, lots of space"},
      {{0.5, 14.9, 0.5, 0}, "a mid-toned ground (lightness 50%), a muted red, little standing out of it, lots of space"},
      {{0.5, 100, 0.5001, 0}, "a mid-toned ground (lightness 50%), a strong green, little standing out of it, lots of space"},
      {{0.5, 45, 0.3, 0.08}, "a mid-toned ground (lightness 50%), a muted yellow, some words or shapes standing out"},
      {{0.5, 70, 0.3, 0.25}, "a mid-toned ground (lightness 50%), a muted green, much standing out of it"},
      {{0.5, 160, 0.3, 0.0799}, "a mid-toned ground (lightness 50%), a muted teal, little standing out of it, lots of space"},
      {{0.5, 200, 0.3, 0.2499}, "a mid-toned ground (lightness 50%), a muted blue, some words or shapes standing out"},
      {{0.5, 255, 0.3, 0}, "a mid-toned ground (lightness 50%), a muted violet, little standing out of it, lots of space"},
      {{0.5, 290, 0.3, 0}, "a mid-toned ground (lightness 50%), a muted magenta, little standing out of it, lots of space"},
      {{0.5, 335, 0.3, 0}, "a mid-toned ground (lightness 50%), a muted red, little standing out of it, lots of space"},
      {{0.5, 0.0, 0.1499, 0}, "a mid-toned ground (lightness 50%), hardly any colour, little standing out of it, lots of space"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.feel.description().toStdString(), c.words);
}

TEST(CoverFeel, APixelJustAtTheLimitDoesNotStandOut) {
  // Luminance 0.35 above the middle exactly: a grey whose luminance is the middle one's + 0.35
  // is not counted, one a little further is.
  QImage image(48, 48, QImage::Format_RGB32);
  // 36 of the 48 rows stay black, which keeps the middle luminance at 0, so a grey's own luminance
  // is also its distance from the ground.
  image.fill(QColor(0, 0, 0));
  // Rows of a lighter grey in the lower quarter; the middle stays black (0).
  QPainter painter(&image);
  painter.fillRect(0, 36, 48, 12, QColor(89, 89, 89));  // 89 / 255 = 0.349
  painter.end();
  EXPECT_DOUBLE_EQ(CoverFeel::read(image)->busyness, 0);
  painter.begin(&image);
  // The same rows are painted over, so the count goes from none to 12 of 48 rows, which is 0.25.
  painter.fillRect(0, 36, 48, 12, QColor(92, 92, 92));  // 0.361
  painter.end();
  EXPECT_DOUBLE_EQ(CoverFeel::read(image)->busyness, 0.25);
}

TEST(CoverFeel, ReadsAReferenceCoverFromItsFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("reference.png");
  // PNG keeps the grey exactly and scaling a flat picture does not change it, so 30 / 255 = 0.118
  // must still read as 12%.
  ASSERT_TRUE(flat(QColor(30, 30, 30), 2000, 2000).save(file));
  const auto small = CoverPhoto::read(file, 192);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->size(), QSize(192, 192));
  EXPECT_EQ(CoverFeel::read(*small)->description().toStdString(),
            "a dark ground (lightness 12%), hardly any colour, little standing out of it, lots of space");
}
