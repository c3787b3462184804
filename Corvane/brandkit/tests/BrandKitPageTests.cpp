#include "BrandKitPage.hpp"
#include "Library.hpp"
#include "SoundLibrary.hpp"
#include "StudioSetup.hpp"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Corvane::BrandKitPage;
using Corvane::Library;
using Corvane::LibrarySummary;
using Corvane::StudioSetup;
using namespace Qt::StringLiterals;

namespace {

LibrarySummary row(const QString& folder, const QString& package, const QString& title) {
  LibrarySummary summary;
  summary.url = QUrl::fromLocalFile(QDir(folder).filePath(package));
  summary.title = title;
  return summary;
}

struct PageFixture {
  QTemporaryDir dir;
  QSettings settings{QDir(dir.path()).filePath(u"settings.ini"_s), QSettings::IniFormat};
  StudioSetup setup{dir.path(), &settings};
  Corvane::SoundLibrary sounds{QDir(dir.path()).filePath(u"support"_s)};
  Library library{dir.path(), Library::State::loading, &setup, &sounds};
  BrandKitPage page;
  PageFixture() { page.setLibrary(&library); }
};

}  // namespace

// The preview's title and number: the shown show's first episode and how many it has; with no
// show, every episode of the loaded library; "Untitled episode" and 0 while it loads.
TEST(BrandKitPage, ThePreviewCountsTheShownShowsEpisodes) {
  PageFixture f;
  QSignalSpy redrawn(&f.page, &BrandKitPage::previewChanged);
  EXPECT_EQ(f.page.previewTitle(), u"Untitled episode"_s);
  EXPECT_EQ(f.page.previewNumber(), u"EP 0"_s);
  EXPECT_EQ(f.page.caption(), u"Inter in midnight"_s);
  EXPECT_TRUE(f.page.showName().isEmpty());

  const QString folder = f.dir.path();
  f.library.publish(Library::State::loaded, {row(folder, u"b.corvane"_s, u"Second"_s), row(folder, u"a.corvane"_s, u""_s)});
  EXPECT_FALSE(redrawn.isEmpty());
  EXPECT_EQ(f.page.previewTitle(), u"Second"_s);  // no show: every episode
  EXPECT_EQ(f.page.previewNumber(), u"EP 2"_s);

  f.setup.add(u"Night Shift"_s, StudioSetup::People::solo);
  // The first show holds every episode no show lists.
  EXPECT_EQ(f.page.previewNumber(), u"EP 2"_s);
  EXPECT_EQ(f.page.showName(), u"Night Shift"_s);
  f.setup.add(u"Empty"_s, StudioSetup::People::solo);
  EXPECT_EQ(f.page.previewTitle(), u"Untitled episode"_s);
  EXPECT_EQ(f.page.previewNumber(), u"EP 0"_s);

  // A show whose first episode has no title.
  f.setup.claim(u"a.corvane"_s);
  EXPECT_EQ(f.page.previewTitle(), u"Untitled episode"_s);
  EXPECT_EQ(f.page.previewNumber(), u"EP 1"_s);

  f.page.usePalette(u"oxblood"_s);
  f.page.useFont(u"Anton"_s);
  EXPECT_EQ(f.page.caption(), u"Anton in oxblood"_s);
  // Leaving the page with nothing heard leaves no player behind.
  f.page.release();
  EXPECT_FALSE(f.page.player());
}
