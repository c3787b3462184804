#include "BrandFonts.hpp"
#include "ReadWords.hpp"
#include "ShowCoverPainter.hpp"

#include <QDir>
#include <QRawFont>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using Corvane::Brand;
using Corvane::BrandFonts;
using namespace Qt::StringLiterals;

namespace {

bool carries(Brand::Font font) {
  const auto carried = BrandFonts::carried();
  return std::ranges::find(carried, font) != carried.end();
}

int indexOf(Brand::Font font) {
  const auto& all = Brand::allFonts();
  return int(std::ranges::find(all, font) - all.begin());
}

}  // namespace

// The program carries every family the build could install; the build names the others.
TEST(BrandFonts, CarriesEveryFamilyTheBuildInstalled) {
  const QStringList missing = QStringLiteral(CORVANE_BRAND_FONTS_MISSING).split(u", "_s, Qt::SkipEmptyParts);
  for (const Brand::Font font : Brand::allFonts())
    EXPECT_EQ(carries(font), !missing.contains(Corvane::rawValue(font))) << Corvane::rawValue(font).toStdString();
  EXPECT_TRUE(carries(Brand::Font::inter));
  // Each carried family keeps its licence beside its files.
  for (const Brand::Font font : BrandFonts::carried()) {
    if (font == Brand::Font::inter) continue;
    EXPECT_TRUE(QFile::exists(u":/Corvane/Shows/fonts/"_s + Corvane::resourceFolder(font) + u"/OFL.txt"_s))
        << Corvane::rawValue(font).toStdString();
  }
}

// A family is offered when one of its files is there; the design typeface always is.
TEST(BrandFonts, OffersTheFamiliesWithFiles) {
  EXPECT_EQ(BrandFonts::carried({}), std::vector{Brand::Font::inter});
  const QStringList files{u":/Corvane/Shows/fonts/Anton/Anton-400.ttf"_s,
                          u":/Corvane/Shows/fonts/Fraunces/Fraunces-700.ttf"_s,
                          u":/Corvane/Shows/fonts/ArchivoNarrow/ArchivoNarrow-400.ttf"_s};
  EXPECT_EQ(BrandFonts::carried(files), (std::vector{Brand::Font::inter, Brand::Font::fraunces, Brand::Font::anton}));
}

// Every family the program carries draws in itself at the weights covers use, Turkish letters
// included; a cover in it differs from the one in the design typeface and reads back as written.
TEST(BrandFonts, EachFamilyDrawsCoversThatReadBack) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Corvane::ShowCoverPicture picture{
      .title = u"Harbour Lights"_s, .show = u"Night Shift"_s, .number = u"EP 12"_s, .palette = u"paper"_s};
  const QImage inter = Corvane::ShowCoverPainter::render(picture, 600);
  for (const Brand::Font font : BrandFonts::carried()) {
    if (font == Brand::Font::inter) continue;
    const QString name = Corvane::rawValue(font);
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(BrandFonts::drawn(font), Corvane::family(font));
    for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold, QFont::Bold}) {
      QFont face(BrandFonts::drawn(font));
      face.setPixelSize(40);
      face.setWeight(weight);
      const QRawFont raw = QRawFont::fromFont(face);
      EXPECT_EQ(raw.familyName(), Corvane::family(font)) << weight;
      for (const QChar letter : u"ğĞşŞıİçÇöÖüÜ"_s) EXPECT_TRUE(raw.supportsCharacter(letter)) << weight;
    }

    picture.font = indexOf(font);
    const QImage drawn = Corvane::ShowCoverPainter::render(picture, 600);
    ASSERT_EQ(drawn.size(), inter.size());
    qsizetype differing = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) differing += drawn.pixel(x, y) != inter.pixel(x, y);
    EXPECT_GT(differing, drawn.width() * drawn.height() / 100);

    const QString png = folder.filePath(Corvane::resourceFolder(font) + u".png"_s);
    ASSERT_TRUE(drawn.save(png));
    const QString read = TestWords::read(png).toLower();
    EXPECT_TRUE(read.contains(u"harbour lights"_s)) << read.toStdString();
  }
}
