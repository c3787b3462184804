/*
 * Tests palette names, the wording drawn from a picture's colours, photo reading and JPEG output.
 * Pictures are painted in memory and files live in temporary folders, so no fixtures are needed.
 * The last test hands its file to an external ffprobe and is skipped where that isn't installed.
 */
#include "CoverFeel.hpp"
#include "Palette.hpp"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;

namespace {

QImage flat(QColor colour, int width = 300, int height = 200) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// White stripes on black, a quarter of the picture each way.
QImage busy() {
  // Black covers 8 of every 20 columns, so 60 percent stays at 235, and 235 / 255 is the 92
  // percent lightness expected below.
  QImage image = flat(QColor(235, 235, 235));
  QPainter painter(&image);
  for (int x = 0; x < 300; x += 20) painter.fillRect(x, 0, 8, 200, Qt::black);
  return image;
}

}  // namespace

TEST(Palette, NamesOnlyItsOwn) {
  EXPECT_EQ(Palettes::fromRaw("oxblood"), Palette::oxblood);
  EXPECT_EQ(Palettes::fromRaw("Oxblood"), std::nullopt);
  EXPECT_EQ(Palettes::rawValue(Palette::graphite), "graphite");
}

TEST(CoverFeel, ReadsMadePicturesInWords) {
  struct Case {
    QImage image;
    const char* words;
  };
  // The percentages fit a brightness that weighs green most and blue least (Rec. 709). For the
  // strong red, 0.2126 * 200 + 0.7152 * 30 + 0.0722 * 30 is about 66, and 66 / 255 gives 26%; a
  // plain average would give 34%.
  const Case cases[] = {
      {flat(QColor(20, 22, 30)), "a dark ground (lightness 9%), a muted blue, little standing out of it, lots of space"},
      {busy(), "a light ground (lightness 92%), hardly any colour, much standing out of it"},
      {flat(QColor(200, 30, 30)), "a mid-toned ground (lightness 26%), a strong red, little standing out of it, lots of space"},
      {flat(QColor(40, 90, 200)), "a mid-toned ground (lightness 34%), a strong blue, little standing out of it, lots of space"},
      {flat(QColor(30, 30, 30)), "a dark ground (lightness 12%), hardly any colour, little standing out of it, lots of space"},
      {flat(QColor(120, 140, 110)), "a mid-toned ground (lightness 52%), a muted green, little standing out of it, lots of space"},
  };
  for (const Case& c : cases) {
    const auto feel = CoverFeel::read(c.image);
    // Leaves the test at once when nothing was read, since the next line dereferences the result.
    ASSERT_TRUE(feel);
    EXPECT_EQ(feel->description().toStdString(), c.words);
  }
  EXPECT_EQ(CoverFeel::read(QImage()), std::nullopt);
}

TEST(CoverPhoto, ReadsThumbnailsAndRefusesWhatIsNoPicture) {
  QTemporaryDir dir;
  const QString photo = dir.filePath("photo.jpg");
  ASSERT_TRUE(flat(QColor(200, 120, 40), 1200, 800).save(photo, "JPEG", 90));
  const auto thumb = CoverPhoto::read(photo, 192);
  ASSERT_TRUE(thumb);
  // The longer side becomes 192 and the shape is kept: 800 * 192 / 1200 = 128.
  EXPECT_EQ(thumb->size(), QSize(192, 128));

  const QString text = dir.filePath("notes.jpg");
  {
    // The inner block closes the file, which flushes the text to disk before the loop below reads
    // it.
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these are notes, not a picture\n");
  }
  const QString truncated = dir.filePath("cut.jpg");
  {
    QFile whole(photo), cut(truncated);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
    // The first 300 bytes still begin like a JPEG, so this case gets further than the plain text
    // does.
    cut.write(whole.read(300));
  }
  // A PNG whose header declares 30,000 x 30,000 pixels, with no pixels behind it.
  const QString huge = dir.filePath("huge.png");
  {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const QByteArray ihdr = QByteArray::fromHex("0000000d49484452") + QByteArray::fromHex("0000753000007530") +
                            QByteArray::fromHex("0806000000");
    png += ihdr + QByteArray::fromHex("6627f8ba");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
  }
  // EXPECT lets the remaining files run after a failure, and the streamed path tells which one
  // failed.
  for (const QString& file : {text, truncated, huge, dir.filePath("missing.jpg")})
    EXPECT_EQ(CoverPhoto::read(file, 192), std::nullopt) << file.toStdString();
}

TEST(CoverRender, WritesAJpegFfprobeReads) {
  const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
  if (ffprobe.isEmpty()) GTEST_SKIP() << "ffprobe is not installed";
  const auto bytes = CoverRender::jpeg(busy(), 0.8);
  ASSERT_TRUE(bytes);
  QTemporaryDir dir;
  QFile file(dir.filePath("cover.jpg"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(*bytes);
  // Buffered bytes must reach the disk before another process opens the file.
  file.close();
  QProcess probe;
  probe.start(ffprobe, {"-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0",
                        file.fileName()});
  ASSERT_TRUE(probe.waitForFinished(20000));
  // ffprobe calls the JPEG codec mjpeg; 300 by 200 is the default size of flat, which busy paints
  // on.
  EXPECT_EQ(probe.readAllStandardOutput().trimmed(), QByteArray("mjpeg,300,200"));
}
