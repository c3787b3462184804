/*
 * Checks the cover pictures from stored palette names through drawing to encoded files, and the
 * reading of photos that go with them. Expected positions in drawn covers follow from the
 * proportions that the measures test pins, so a changed proportion can move the sample points of
 * the drawing test as well. Photo and encoder tests write real files into a temporary directory
 * and read them back. HEIC and the ImageMagick comparisons need outside programs, and a test that
 * lacks its program reports itself as skipped.
 */
#include "CoverArt.hpp"
#include "CoverPhoto.hpp"
#include "CoverRender.hpp"
#include "Palette.hpp"
#include "Pictures.hpp"

#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace PackagePictures;

// A stored name matches exactly, case included: "Midnight" is not a palette. Drawing never fails
// on such a name, because Palettes::drawn falls back to midnight, as the last three rows show.
TEST(Palette, StoredNamesAndTheirColours) {
  struct Row {
    const char* raw;
    std::optional<Palette> palette;
    const char* from;
    const char* to;
    const char* ink;
  };
  const Row rows[] = {
      {"midnight", Palette::midnight, "coverMidnight", "coverMidnightDeep", "coverText"},
      {"forest", Palette::forest, "coverForest", "coverForestDeep", "coverText"},
      {"paper", Palette::paper, "coverPaper", "coverPaper", "coverInk"},
      {"oxblood", Palette::oxblood, "coverOxblood", "coverOxbloodDeep", "coverText"},
      {"graphite", Palette::graphite, "coverGraphite", "coverGraphiteDeep", "coverText"},
      {"Midnight", std::nullopt, "coverMidnight", "coverMidnightDeep", "coverText"},
      {"sunset", std::nullopt, "coverMidnight", "coverMidnightDeep", "coverText"},
      {"", std::nullopt, "coverMidnight", "coverMidnightDeep", "coverText"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(Palettes::fromRaw(row.raw), row.palette);
    // An unknown name has no palette to turn back into text, so the round trip is tried for known
    // names alone.
    if (row.palette) { EXPECT_EQ(Palettes::rawValue(*row.palette), row.raw); }
    const auto tokens = Palettes::tokens(Palettes::drawn(row.raw));
    EXPECT_EQ(tokens.from, row.from);
    EXPECT_EQ(tokens.to, row.to);
    EXPECT_EQ(tokens.ink, row.ink);
    EXPECT_TRUE(coverColour(tokens.from, Appearance::light).isValid());
    // A fully transparent QColor still counts as valid, so the alpha is what shows that the name
    // led to a visible colour.
    EXPECT_NE(coverColour(tokens.from, Appearance::dark).alpha(), 0);
  }
}

// Sizes are fractions of the cover's side with lower limits for small covers. At 44 the show text
// would be 0.05 × 44 = 2.2 and is held at 6, and a bar would be 0.008 × 44 = 0.352 wide and is
// held at 1. The gap and the corner have no such limit and keep 0.352 and 2.2. At 1000 the plain
// fractions show.
TEST(CoverArt, ProportionsAtASwatchAndALargeSize) {
  CoverArt swatch{.size = 44};
  const auto small = swatch.measures();
  EXPECT_DOUBLE_EQ(small.showSize, 6);  // not 2.2
  EXPECT_DOUBLE_EQ(small.numberSize, 6);
  EXPECT_DOUBLE_EQ(small.barWidth, 1);
  EXPECT_NEAR(small.barGap, 0.352, 1e-12);
  EXPECT_DOUBLE_EQ(small.barHeight(0), 2);
  EXPECT_NEAR(small.corner, 2.2, 1e-12);

  CoverArt large{.size = 1000};
  const auto big = large.measures();
  EXPECT_DOUBLE_EQ(big.showSize, 50);
  EXPECT_DOUBLE_EQ(big.titleSize, 118);
  EXPECT_DOUBLE_EQ(big.padding, 80);
  EXPECT_DOUBLE_EQ(big.barWidth, 8);
  EXPECT_DOUBLE_EQ(big.barHeight(1), 50);
  EXPECT_DOUBLE_EQ(big.figureSize, 600);
  EXPECT_DOUBLE_EQ(big.figureDrop, 8);  // fixed, not scaled
}

TEST(CoverArt, PaperIsFlatWithDarkInkAndALightFigure) {
  CoverArt art{.title = "Night", .show = "The Show", .number = "EP 3", .palette = Palette::paper, .size = 400,
               .bars = {0.2, 1, 0.5}, .photo = true};
  const QImage image = art.render(Appearance::light);
  const QColor paper = coverColour("coverPaper", Appearance::light);
  // Flat: the same colour near two opposite corners; clear outside the rounded corner.
  EXPECT_EQ(image.pixelColor(30, 30).rgb(), paper.rgb());
  // This point lies above the figure, whose top is at 400 - 240 + 8 = 168, so nothing but the
  // ground is sampled. The corner radius is 0.05 × 400 = 20, which leaves pixel (0, 0) outside the
  // shape.
  EXPECT_EQ(image.pixelColor(380, 60).rgb(), paper.rgb());
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  // The figure, light on paper, lightens nothing it stands on much: it is drawn in the cover
  // text colour at 0.3, so the middle of its head is paper mixed with white.
  const QColor head = image.pixelColor(400 - 120, 400 - 240 + 8 + 80);
  // The sampled point is (280, 248). The figure's side is 0.6 × 400 = 240, so its middle is 120
  // from the right edge; its top at 160 is lowered by the fixed 8, and the head is met 80 further
  // down.
  EXPECT_GT(head.lightness(), paper.lightness());
  // The title's ink is the dark cover ink: some pixel in the title area is dark.
  bool dark = false;
  // The search starts at the padding, 0.08 × 400 = 32, and both loops stop at the first dark
  // pixel.
  for (int y = 200; y < 350 && !dark; ++y)
    for (int x = 32; x < 200 && !dark; ++x) dark = image.pixelColor(x, y).lightness() < 80;
  EXPECT_TRUE(dark);

  art.palette = Palette::forest;
  // Without the photo figure the lower right point shows the bare ground, so a difference between
  // the two corners comes from the gradient.
  art.photo = false;
  const QImage forest = art.render(Appearance::dark);
  EXPECT_NE(forest.pixelColor(30, 30).rgb(), forest.pixelColor(370, 370).rgb());  // a gradient
}

namespace {

struct Made {
  QString file;
  // The size expected after reading with a limit of 192: 1200 × 800 keeps its shape, and 800 × 192
  // / 1200 = 128.
  QSize size;
};

}  // namespace

TEST(CoverPhoto, ReadsEveryFormatUprightAndBounded) {
  QTemporaryDir dir;
  const QImage picture = flat(QColor(200, 120, 40), 1200, 800);
  std::vector<Made> made;
  for (const char* format : {"jpeg", "png", "webp"}) {
    const QString file = dir.filePath(QStringLiteral("photo.") + format);
    QImageWriter writer(file, format);
    ASSERT_TRUE(writer.write(picture)) << format << writer.errorString().toStdString();
    made.push_back({file, {192, 128}});
  }
  const QString heifEncoder = QStandardPaths::findExecutable("heif-enc");
  if (!heifEncoder.isEmpty()) {
    const QString heic = dir.filePath("photo.heic");
    QProcess encode;
    // The source is the PNG written by the loop above, so this step has to come after it.
    encode.start(heifEncoder, {"-q", "60", "-o", heic, dir.filePath("photo.png")});
    // The wait is in milliseconds, two minutes at most. It also returns false when the program
    // could not be started.
    ASSERT_TRUE(encode.waitForFinished(120000));
    ASSERT_EQ(encode.exitCode(), 0) << encode.readAllStandardError().toStdString();
    made.push_back({heic, {192, 128}});
  }
  for (const Made& m : made) {
    SCOPED_TRACE(m.file.toStdString());
    const auto read = CoverPhoto::read(m.file, 192);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), m.size);
    const QColor middle = read->pixelColor(96, 64);
    // JPEG, WebP and HEIC may shift colours a little, hence the tolerance of 12 levels.
    EXPECT_NEAR(middle.red(), 200, 12);
    EXPECT_NEAR(middle.green(), 120, 12);
    // A smaller picture comes at its own size.
    EXPECT_EQ(CoverPhoto::read(m.file, 5000)->size(), QSize(1200, 800));
  }
  // The skip comes last so that the other formats have been checked by then.
  if (heifEncoder.isEmpty()) GTEST_SKIP() << "heif-enc is not installed: HEIC was not tried";
}

TEST(CoverPhoto, AppliesEveryOrientation) {
  // Red on the left half, blue on the right, as stored.
  QImage stored(200, 100, QImage::Format_RGB32);
  stored.fill(Qt::blue);
  QPainter(&stored).fillRect(0, 0, 100, 100, Qt::red);
  struct Case {
    int orientation;
    QSize size;
    QPoint red;  // a point that shows red once upright
  };
  // Orientation 1 is upright, 3 is turned by half, 6 needs a quarter turn clockwise, 8 one
  // anticlockwise, and 2 is mirrored left to right. With 6 the red left half becomes the top, so
  // red is looked for at (50, 40) in a 100 × 200 picture. The points stay 40 pixels from the outer
  // edge, far from the seam where JPEG mixes the two colours.
  const Case cases[] = {{1, {200, 100}, {40, 50}}, {3, {200, 100}, {160, 50}}, {6, {100, 200}, {50, 40}},
                        {8, {100, 200}, {50, 160}}, {2, {200, 100}, {160, 50}}};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const QString file = dir.filePath(QStringLiteral("turned-%1.jpg").arg(c.orientation));
    ASSERT_TRUE(writeFile(file, orientedJpeg(stored, c.orientation)));
    // The limit of 400 is above both sides, so nothing is scaled and the size shows the turn
    // alone.
    const auto read = CoverPhoto::read(file, 400);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), c.size);
    EXPECT_GT(read->pixelColor(c.red).red(), 200);
    EXPECT_LT(read->pixelColor(c.red).blue(), 60);
  }
}

// The file name must not decide: each of these is refused by its content, or because there is no
// file to read. A refusal is an empty result, not an exception or a blank picture.
TEST(CoverPhoto, RefusesWhatIsNoPicture) {
  QTemporaryDir dir;
  const QString photo = dir.filePath("photo.jpg");
  ASSERT_TRUE(flat(QColor(200, 120, 40), 1200, 800).save(photo, "JPEG", 90));
  const QString text = dir.filePath("notes.jpg");
  ASSERT_TRUE(writeFile(text, "these are notes, not a picture\n"));
  const QString truncated = dir.filePath("cut.jpg");
  // The first 300 bytes keep the start of a real JPEG, so recognising the format is not enough to
  // pass.
  ASSERT_TRUE(writeFile(truncated, readFile(photo).left(300)));
  // A PNG whose header declares 30,000 x 30,000 pixels, with no pixels behind it.
  const QString huge = dir.filePath("huge.png");
  ASSERT_TRUE(writeFile(huge, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray::fromHex("0000000d49484452") +
                                  QByteArray::fromHex("00007530000075300806000000") +
                                  QByteArray::fromHex("6627f8ba")));
  // A file named like a HEIC photo holding a damaged one.
  const QString heic = dir.filePath("broken.heic");
  // The literal is split because a hex escape takes as many hex digits as follow, and the "f" of
  // "ftyp" would be one of them. The explicit length keeps the zero bytes, at which the text would
  // otherwise end.
  ASSERT_TRUE(writeFile(heic, QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24) + QByteArray(200, 'x')));
  for (const QString& file : {text, truncated, huge, heic, dir.filePath("missing.jpg"), dir.path()})
    EXPECT_EQ(CoverPhoto::read(file, 192), std::nullopt) << file.toStdString();
  // The photo itself is readable; a limit of 0 alone makes the read fail.
  EXPECT_EQ(CoverPhoto::read(photo, 0), std::nullopt);
}

TEST(CoverRender, JpegAtItsQualityInSrgb) {
  QImage cover(640, 640, QImage::Format_ARGB32_Premultiplied);
  cover.fill(QColor(30, 42, 74));
  QPainter(&cover).fillRect(100, 100, 300, 200, QColor(240, 200, 60));
  QTemporaryDir dir;
  const QString file = dir.filePath("cover.jpg");
  // Quality is given as a fraction, and 0.88 must arrive in the file as 88.
  const auto bytes = CoverRender::jpeg(cover, 0.88);
  ASSERT_TRUE(bytes);
  ASSERT_TRUE(writeFile(file, *bytes));
  const QString said = identify("%w %h %m %Q %[colorspace]", file);
  // An empty answer is taken to mean that the program is absent.
  if (said.isEmpty()) GTEST_SKIP() << "ImageMagick is not installed";
  EXPECT_EQ(said, u"640 640 JPEG 88 sRGB");
  const QImage back(file);
  EXPECT_NEAR(back.pixelColor(200, 200).red(), 240, 6);
  EXPECT_EQ(CoverRender::jpeg(QImage(), 0.8), std::nullopt);
  // NaN compares false with any limit, so a plain range check can let it through; it has to be
  // refused on its own.
  EXPECT_EQ(CoverRender::jpeg(cover, std::nan("")), std::nullopt);
}

TEST(CoverRender, PngIsEightBitRgbaMarkedSrgb) {
  QImage cut(120, 80, QImage::Format_ARGB32);
  cut.fill(Qt::transparent);
  QPainter(&cut).fillRect(20, 20, 60, 40, QColor(200, 40, 40));
  const auto bytes = CoverRender::png(cut);
  ASSERT_TRUE(bytes);
  // The header chunk ends at byte 33: 8 of signature, then 4 for length, 4 for type, 13 of data
  // and 4 of checksum. The next chunk's type follows its 4 length bytes, at 37, so the colour
  // space mark must come directly after the header. The header data starts at 16, which puts depth
  // at 24 and colour type at 25.
  EXPECT_EQ(bytes->mid(37, 4), "sRGB");
  EXPECT_EQ(bytes->at(24), 8);  // bit depth
  EXPECT_EQ(bytes->at(25), 6);  // colour type: RGB with alpha
  QTemporaryDir dir;
  const QString file = dir.filePath("cut.png");
  ASSERT_TRUE(writeFile(file, *bytes));
  const QImage back(file);
  EXPECT_EQ(back.pixelColor(5, 5).alpha(), 0);
  // PNG loses nothing, so the opaque colour is compared exactly.
  EXPECT_EQ(back.pixelColor(50, 40), QColor(200, 40, 40));
  // ImageMagick 7 (Debian 13's) follows the channels with their count ("srgba 5.0"), which is dropped.
  const QString said = identify("%m %[channels] %z %[colorspace]", file)
                           .remove(QRegularExpression(QStringLiteral(" \\d+\\.\\d+(?= )")));
  if (said.isEmpty()) GTEST_SKIP() << "ImageMagick is not installed";
  EXPECT_EQ(said, u"PNG srgba 8 sRGB");
}
