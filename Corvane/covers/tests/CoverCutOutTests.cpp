/*
 * Runs `CoverPhoto::cutOut` on test pictures and real package folders in temporary directories,
 * then looks at the file it keeps or the reason it gives. The successful cuts are judged by their
 * size and by the alpha at relative positions, which leaves room for small differences at the
 * edges. They need the cut-out module to load, since `cut` reports `nothingFound` without it.
 */
#include "CoverPhoto.hpp"
#include "PackageTexts.hpp"
#include "Pictures.hpp"

#include "VezuveVor/package/EpisodePackage.hpp"

#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Corvane;
using namespace PackagePictures;

namespace {

// A package folder with its document's folders, as the library makes them.
struct Package {
  // Has to stand before `package`, whose initialiser takes its path from it: members are built in
  // the order they are declared. The folder on disk goes when this object does.
  QTemporaryDir dir;
  VezuveVor::EpisodePackage package{std::filesystem::path(dir.filePath("show.corvane").toStdString())};
  Package(bool media = true) {
    QDir(dir.path()).mkpath("show.corvane");
    if (media) QDir(dir.path()).mkpath("show.corvane/media");
  }
  QString path(const std::string& relative) const { return QString::fromStdString((package.url / relative).string()); }
  // Hidden files are listed too, so a temporary file with a leading dot would show up as left
  // behind.
  QStringList media() const { return QDir(path("media")).entryList(QDir::Files | QDir::Hidden); }
};

// The extension in `name` picks the format that is written.
QString saved(const QTemporaryDir& dir, const QImage& image, const char* name) {
  const QString file = dir.filePath(QString::fromLatin1(name));
  image.save(file);
  return file;
}

// `x` and `y` run from 0 to 1. Scaling by the size less one makes 1 the last pixel rather than one
// past it: at width 252, 0.5 gives column 125 and 1 gives 251.
int alphaAt(const QImage& image, double x, double y) {
  return image.pixelColor(int(x * (image.width() - 1)), int(y * (image.height() - 1))).alpha();
}

}  // namespace

TEST(CoverCutOut, KeepsTheFigureCroppedAndTransparentAround) {
  Package package;
  QTemporaryDir photos;
  const QString photo = saved(photos, onePerson(), "me.png");
  const auto kept = CoverPhoto::cutOut(photo, package.package);
  // The message prints the failure as a number: 0 `unreadable`, 1 `nothingFound`, 2 `notKept`. It
  // is evaluated only when the assertion fails, as `error()` may not be called on a success.
  ASSERT_TRUE(kept) << int(kept.error());
  // The anchors make `contains` match the whole path, and the classes admit upper-case hexadecimal
  // only.
  EXPECT_TRUE(QString::fromStdString(*kept).contains(
      QRegularExpression("^media/cover-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$")))
      << *kept;
  const QImage cut(package.path(*kept));
  ASSERT_FALSE(cut.isNull());
  EXPECT_TRUE(cut.hasAlphaChannel());
  // The figure is 0.7 of 600 high and about 252 wide: the crop hugs it.
  EXPECT_NEAR(cut.height(), 420, 30);
  // Allows 222 to 282 pixels, far below the uncropped picture's size in height and enough for a
  // soft edge.
  EXPECT_NEAR(cut.width(), 252, 30);
  // The crop is a box around the figure, so its two upper corners, beside the head, have to be
  // empty.
  EXPECT_EQ(alphaAt(cut, 0, 0), 0);
  EXPECT_EQ(alphaAt(cut, 1, 0), 0);
  EXPECT_EQ(alphaAt(cut, 0.5, 0.12), 255);  // the head
  EXPECT_EQ(alphaAt(cut, 0.5, 0.8), 255);   // the body
  // Only the new file is there; nothing beside it is left behind.
  EXPECT_EQ(package.media(), QStringList{QFileInfo(package.path(*kept)).fileName()});

  // A second run of the same photo gives a second file.
  const auto again = CoverPhoto::cutOut(photo, package.package);
  ASSERT_TRUE(again);
  // The name comes from a new UUID, not from the photo, so the first cut-out is neither replaced
  // nor reused.
  EXPECT_NE(*again, *kept);
  EXPECT_EQ(package.media().size(), 2);
}

TEST(CoverCutOut, KeepsEveryPersonInOnePicture) {
  Package package(false);  // the media folder is made
  QTemporaryDir photos;
  const auto kept = CoverPhoto::cutOut(saved(photos, twoPeople(), "us.png"), package.package);
  ASSERT_TRUE(kept) << int(kept.error());
  const QImage cut(package.path(*kept));
  // Both, and the empty ground between them.
  EXPECT_GT(cut.width(), 800);
  EXPECT_EQ(alphaAt(cut, 0.5, 0.6), 0);
  // A tenth in from either side, low down, lies within each person's body: a cut that kept only
  // one of them would miss one of these points.
  EXPECT_EQ(alphaAt(cut, 0.1, 0.85), 255);
  EXPECT_EQ(alphaAt(cut, 0.9, 0.85), 255);
}

TEST(CoverCutOut, CutsASidewaysPhotoUpright) {
  Package package;
  QTemporaryDir photos;
  // Stored lying on its side (turned a quarter to the left), tagged to be turned back.
  const QImage lying = onePerson().transformed(QTransform().rotate(-90));
  const QString file = photos.filePath("sideways.jpg");
  // Orientation 6 asks for a quarter turn clockwise, which undoes the -90 degrees above.
  ASSERT_TRUE(writeFile(file, orientedJpeg(lying, 6)));
  const auto kept = CoverPhoto::cutOut(file, package.package);
  ASSERT_TRUE(kept) << int(kept.error());
  const QImage cut(package.path(*kept));
  // The figure is taller than wide, so a cut that ignored the tag would come out lying down and
  // fail here.
  EXPECT_GT(cut.height(), cut.width());
  EXPECT_EQ(alphaAt(cut, 0.5, 0.12), 255);
}

TEST(CoverCutOut, FailsWithItsReasonAndKeepsNothing) {
  QTemporaryDir photos;
  // Text under a .jpg name: the content decides, so Qt's reader and then the HEIF reader both turn
  // it down.
  const QString notes = photos.filePath("notes.jpg");
  ASSERT_TRUE(writeFile(notes, "not a picture"));
  struct Case {
    const char* name;
    QString file;
    CoverPhoto::Failure failure;
  };
  // The first two cases stop in `read`; the other three are real pictures that pass it and stop in
  // `cut`.
  const Case cases[] = {
      {"text", notes, CoverPhoto::Failure::unreadable},
      {"missing", photos.filePath("gone.png"), CoverPhoto::Failure::unreadable},
      {"flat texture", saved(photos, flatTexture(), "texture.png"), CoverPhoto::Failure::nothingFound},
      {"empty landscape", saved(photos, emptyLandscape(), "landscape.png"), CoverPhoto::Failure::nothingFound},
      {"one colour", saved(photos, flat(QColor(90, 120, 160), 900, 600), "flat.png"), CoverPhoto::Failure::nothingFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new package for each case, so a file left by one can't be counted against the next.
    Package package;
    const auto kept = CoverPhoto::cutOut(c.file, package.package);
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error(), c.failure);
    EXPECT_TRUE(package.media().isEmpty());
  }
  // The words said for each.
  EXPECT_STREQ(PackageTexts::nothingFound,
               "Nothing could be cut out of this photo. Try one where you stand out from the background.");
}

TEST(CoverCutOut, AMediaFolderThatCannotTakeItIsNotKept) {
  QTemporaryDir photos;
  const QString photo = saved(photos, onePerson(), "me.png");
  {
    // "media" is a file: no folder can be made there.
    Package package(false);
    // With a file of that name in the way, the media folder can't be opened or made, and `cutOut`
    // stops before it writes.
    ASSERT_TRUE(writeFile(package.path("media"), "x"));
    const auto kept = CoverPhoto::cutOut(photo, package.package);
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error(), CoverPhoto::Failure::notKept);
  }
  Package package;
  // 0555 leaves the folder readable and open to entry but takes away writing, so opening it can
  // succeed and the write is what fails.
  ASSERT_EQ(::chmod(package.path("media").toLocal8Bit().constData(), 0555), 0);
  const QString probe = package.path("media/probe");
  // Root is not held back by permission bits. If the probe can be written the condition can't be
  // produced, so the test is skipped rather than failed.
  if (writeFile(probe, "x")) {
    QFile::remove(probe);
    GTEST_SKIP() << "this user writes into read-only folders";
  }
  const auto kept = CoverPhoto::cutOut(photo, package.package);
  ASSERT_FALSE(kept);
  EXPECT_EQ(kept.error(), CoverPhoto::Failure::notKept);
  ::chmod(package.path("media").toLocal8Bit().constData(), 0755);
  // Permissions are back by now, so the temporary directory can clear the folder when it goes.
  EXPECT_TRUE(package.media().isEmpty());
}
