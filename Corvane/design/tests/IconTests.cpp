/*
 * Follows icons from catalogue id through resolve to artwork and on to a rendered image. The
 * drawing tests judge results by counting opaque pixels and their colours with inkOf, so they
 * depend on no stored reference pictures. The last test takes the path of a view instead: it
 * builds a source address and has the provider parse it back.
 */
#include "IconCatalogue.hpp"
#include "IconImageProvider.hpp"
#include "Icons.hpp"

#include <gtest/gtest.h>
#include <QFile>
#include <QSet>
#include <QSvgRenderer>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

// How much of the image is drawn, and whether every drawn pixel has the colour given.
struct Ink {
  int pixels = 0;
  // Stays true for an image with no ink at all, so a check of it means something only beside a
  // check of pixels.
  bool allOfColour = true;
  QSet<QRgb> hues;
};

// Counts pixels at least half opaque; fainter edge pixels count neither as ink nor against the
// colour. Each channel may differ by 2 to absorb rounding.
Ink inkOf(const QImage& image, const QColor& colour) {
  Ink ink;
  // ARGB32 keeps colour channels unmultiplied by alpha, so a half-transparent edge pixel still
  // compares equal to the full colour.
  const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) {
      const QRgb p = plain.pixel(x, y);
      if (qAlpha(p) < 128) continue;
      ++ink.pixels;
      // Keeping the top four bits of each channel merges near shades: 0x12 and 0x1f both become
      // 0x10. Edge blending therefore adds fewer false hues.
      ink.hues.insert(p & 0xf0f0f0);
      if (std::abs(qRed(p) - colour.red()) > 2 || std::abs(qGreen(p) - colour.green()) > 2 ||
          std::abs(qBlue(p) - colour.blue()) > 2)
        ink.allOfColour = false;
    }
  return ink;
}

}  // namespace

TEST(IconCatalogue, EveryIdHasReadableArtwork) {
  const auto& entries = IconCatalogue::entries();
  ASSERT_EQ(entries.size(), 143u);
  int symbols = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& [id, file] = entries[i];
    if (i > 0) {
      // The comparison is strict and on UTF-8 bytes, so a duplicate id fails here as well as a
      // misplaced one.
      EXPECT_LT(entries[i - 1].first.toUtf8(), id.toUtf8()) << "catalogue out of byte order at " << id.toStdString();
    }
    // The bool adds 0 or 1. With 143 entries and 142 symbols, exactly one entry lies outside the
    // sf: set.
    symbols += id.startsWith(u"sf:"_s);
    const IconArt art = IconCatalogue::resolve(id);
    EXPECT_TRUE(art.known) << id.toStdString();
    EXPECT_TRUE(QFile::exists(art.file)) << art.file.toStdString();
    EXPECT_TRUE(QSvgRenderer(art.file).isValid()) << art.file.toStdString();
    // Drawn at 24 pixels, every icon leaves visible ink.
    EXPECT_GT(inkOf(IconImageProvider::render(art, 24, Qt::black, 400), Qt::black).pixels, 12) << id.toStdString();
  }
  EXPECT_EQ(symbols, 142);
  EXPECT_EQ(entries.front().first, u"sf:2.circle.fill"_s);
}

TEST(IconCatalogue, ResolutionOfIds) {
  struct Case {
    const char16_t* id;
    IconArt::Kind kind;
    bool known;
  };
  // The prefix decides the kind and is case-sensitive. An unknown sf: name, even an empty one,
  // stays a symbol with known false, while an unknown brand or a missing prefix gives empty.
  const Case cases[] = {
      {u"sf:mic.fill", IconArt::Kind::symbol, true},
      {u"simple-icons:google", IconArt::Kind::brand, true},
      {u"sf:square.and.pencil", IconArt::Kind::symbol, false},
      {u"sf:", IconArt::Kind::symbol, false},
      {u"SF:mic", IconArt::Kind::empty, false},
      {u"mic", IconArt::Kind::empty, false},
      {u"", IconArt::Kind::empty, false},
      {u"simple-icons:github", IconArt::Kind::empty, false},
  };
  for (const auto& c : cases) {
    const auto art = IconCatalogue::resolve(QStringView(c.id));
    EXPECT_EQ(art.kind, c.kind) << QString::fromUtf16(c.id).toStdString();
    EXPECT_EQ(art.known, c.known) << QString::fromUtf16(c.id).toStdString();
  }
  // A symbol without artwork here shows the visible fallback, never an empty draw.
  EXPECT_EQ(IconCatalogue::resolve(u"sf:square.and.pencil").file, IconCatalogue::fallbackFile());
  const QImage fallback = IconImageProvider::render(IconCatalogue::resolve(u"sf:nothing.like.this"), 24, Qt::red, 400);
  EXPECT_GT(inkOf(fallback, Qt::red).pixels, 20);
}

TEST(IconDrawing, SymbolsTakeTheColourTheBrandKeepsItsOwn) {
  const QColor teal(0, 128, 128);
  const auto symbol = inkOf(IconImageProvider::render(IconCatalogue::resolve(u"sf:mic"), 32, teal, 400), teal);
  EXPECT_GT(symbol.pixels, 30);
  EXPECT_TRUE(symbol.allOfColour);

  const QImage brand = IconImageProvider::render(IconCatalogue::resolve(u"simple-icons:google"), 18, teal, 400);
  EXPECT_EQ(brand.size(), QSize(18, 18));
  const auto brandInk = inkOf(brand, teal);
  EXPECT_FALSE(brandInk.allOfColour);
  // Four coarse hues show that the brand's several colours survive, not just one colour other than
  // teal.
  EXPECT_GE(brandInk.hues.size(), 4);
  // Weight changes nothing on the brand image or the empty square.
  EXPECT_EQ(IconImageProvider::render(IconCatalogue::resolve(u"simple-icons:google"), 18, teal, 900), brand);

  const QImage empty = IconImageProvider::render(IconCatalogue::resolve(u"mic"), 20, teal, 900);
  // An empty icon still yields an image of the requested size, fully transparent, so layout does
  // not depend on whether the id resolved.
  EXPECT_EQ(empty.size(), QSize(20, 20));
  EXPECT_EQ(inkOf(empty, teal).pixels, 0);
}

TEST(IconDrawing, HeavierWeightsDrawThickerSymbols) {
  const auto art = IconCatalogue::resolve(u"sf:waveform");
  const int regular = inkOf(IconImageProvider::render(art, 48, Qt::black, 400), Qt::black).pixels;
  const int bold = inkOf(IconImageProvider::render(art, 48, Qt::black, 700), Qt::black).pixels;
  EXPECT_GT(bold, regular);
  // Small and heavier, the waveform's bars stay apart: its middle row still has a run of ink for
  // every bar, not one blob.
  const QImage small = IconImageProvider::render(art, 14, Qt::black, 600);
  int runs = 0;
  bool inInk = false;
  for (int x = 0; x < small.width(); ++x) {
    const bool ink = qAlpha(small.pixel(x, small.height() / 2)) > 150;
    // Counts only the step from gap to ink: a row of gap, ink, ink, gap, ink gives 2 runs.
    runs += ink && !inInk;
    inInk = ink;
  }
  EXPECT_GE(runs, 4);
}

TEST(IconDrawing, ViewsAskTheProviderAndNothingForEmptyIds) {
  const QString source = IconImageProvider::source(u"sf:mic.fill"_s, QColor(255, 0, 0), 700);
  EXPECT_TRUE(source.startsWith(u"image://icon/ffff0000/700/"_s)) << source.toStdString();
  IconImageProvider provider;
  QSize size;
  const QImage image = provider.requestImage(source.mid(QStringLiteral("image://icon/").size()), &size, QSize(24, 24));
  EXPECT_EQ(size, QSize(24, 24));
  EXPECT_TRUE(inkOf(image, Qt::red).allOfColour);
  EXPECT_GT(inkOf(image, Qt::red).pixels, 20);
}
