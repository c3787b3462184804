/*
 * Checks the store's brand steps and music files against real files in a temporary folder. Each
 * test starts with one show in a fresh store, makes edits through change, walks them back and
 * forth with undoBrand and redoBrand, and compares the held brand with the one parsed again from
 * the shows file. The music tests import a small generated sound, then resolve the result to a
 * path. Asynchronous work is waited for on the spot, so the steps of a test run strictly in order.
 */
#include "SoundLibrary.hpp"
#include "StudioSetup.hpp"

#include "AudioCore/FileWriter.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

using Corvane::Brand;
using Corvane::StarterSound;
using Corvane::StudioSetup;
using Change = StudioSetup::BrandChange;
using namespace Qt::StringLiterals;

namespace {

// The result of a task whose value has no empty state.
template <typename T>
T wait(QCoro::Task<T> task) {
  // The optional gives the result a place before it exists, since T may have no default
  // constructor.
  std::optional<T> out;
  // The inner task refers to out and task by reference, which holds because waitFor returns only
  // once that task has finished.
  QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
  return std::move(*out);
}

// The constructor adds a show because change without an id needs a current one.
class BrandStepsTest : public ::testing::Test {
 protected:
  BrandStepsTest()
      : settings(QDir(dir.path()).filePath(u"settings.ini"_s), QSettings::IniFormat), setup(dir.path(), &settings) {
    setup.add(u"One"_s, StudioSetup::People::solo);
    one = setup.show()->id;
  }

  // Builds an edit for change that sets only the palette. The name is kept as a pointer, so it
  // must outlive the edit, as a literal does.
  static auto palette(const char* name) {
    return [name](Brand& brand) { brand.palette = QString::fromUtf8(name); };
  }
  // Parses the file again on each call, so it proves what was saved and not just what is held. The
  // number is the show's position in the file's list.
  Brand stored(int show) const {
    QFile file(setup.file());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const auto json = nlohmann::json::parse(file.readAll().toStdString());
    return *Brand::fromJson(json.at("shows")[show].at("brand"));
  }

  // Declared first so that the folder exists before the members built from its path, and is
  // removed after they are destroyed.
  QTemporaryDir dir;
  QSettings settings;
  StudioSetup setup;
  QString one;
};

}  // namespace

TEST_F(BrandStepsTest, StepsUndoAndRedo) {
  // A new show already has the midnight palette, so this edit changes nothing and makes no step.
  EXPECT_FALSE(setup.change(Change::colours, palette("midnight")));
  EXPECT_TRUE(setup.brandDone().isEmpty());
  EXPECT_FALSE(setup.brandUndoStep());
  EXPECT_FALSE(setup.undoBrandChange());

  ASSERT_TRUE(setup.change(Change::colours, palette("forest")));
  const QUuid firstStep = *setup.brandUndoStep();
  ASSERT_TRUE(setup.change(Change::type, [](Brand& b) { b.font = Brand::Font::anton; }));
  EXPECT_EQ(setup.undoBrandChange(), Change::type);
  EXPECT_TRUE(setup.holdsBrand(firstStep));
  EXPECT_EQ(stored(0).font, Brand::Font::anton);

  // Done now holds the forest step and undone the anton step.
  setup.undoBrand();
  EXPECT_EQ(setup.redoBrandChange(), Change::type);
  EXPECT_EQ(setup.undoBrandChange(), Change::colours);
  EXPECT_EQ(setup.brandUndoStep(), firstStep);
  ASSERT_EQ(setup.brandUndone().size(), 1);
  EXPECT_EQ(setup.show()->brand.font, Brand::Font::inter);
  EXPECT_EQ(stored(0).font, Brand::Font::inter);
  setup.redoBrand();
  EXPECT_EQ(setup.show()->brand.font, Brand::Font::anton);
  // Undone once more so that the next part has an undone step to keep or forget.
  setup.undoBrand();

  // A new step forgets what was undone; an edit that changes nothing keeps it.
  EXPECT_FALSE(setup.change(Change::colours, palette("forest")));
  EXPECT_EQ(setup.brandUndone().size(), 1);
  ASSERT_TRUE(setup.change(Change::music, [](Brand& b) { b.intro = Brand::Music::starter(StarterSound::riser); }));
  EXPECT_TRUE(setup.brandUndone().isEmpty());
  // Done holds forest and then the riser intro; two undos empty it and bring back the standard
  // brand.
  setup.undoBrand();
  setup.undoBrand();
  // The forest step still exists, but in the undone list, which holdsBrand does not search.
  EXPECT_FALSE(setup.holdsBrand(firstStep));
  EXPECT_EQ(setup.show()->brand, Brand::standard());
  setup.undoBrand();  // nothing left
  EXPECT_EQ(setup.brandUndone().size(), 2);
}

// Each show gets one step, so undoing both has to reach the first show while the second is
// current.
TEST_F(BrandStepsTest, UndoAfterSwitchingRestoresTheShowOfTheStep) {
  ASSERT_TRUE(setup.change(Change::colours, palette("oxblood")));
  setup.add(u"Two"_s, StudioSetup::People::solo);
  ASSERT_TRUE(setup.change(Change::colours, palette("paper")));
  setup.undoBrand();
  setup.undoBrand();
  EXPECT_EQ(setup.shows()[0].brand.palette, u"midnight"_s);
  EXPECT_EQ(setup.shows()[1].brand.palette, u"midnight"_s);
  // The oxblood step was undone last, so it is redone first and the second show stays on midnight.
  setup.redoBrand();
  EXPECT_EQ(setup.shows()[0].brand.palette, u"oxblood"_s);
  EXPECT_EQ(setup.shows()[1].brand.palette, u"midnight"_s);
  EXPECT_EQ(stored(0).palette, u"oxblood"_s);
}

TEST_F(BrandStepsTest, BrandOfAnEpisode) {
  ASSERT_TRUE(setup.change(Change::colours, palette("forest")));
  setup.add(u"Two"_s, StudioSetup::People::solo);
  // The claim goes to the current show, Two, which still has the standard palette.
  setup.claim(u"two.corvane"_s);
  EXPECT_EQ(setup.brand(u"two.corvane"_s).palette, u"midnight"_s);
  // An episode nobody claimed gets the first show's forest, although Two is current.
  EXPECT_EQ(setup.brand(u"nobody.corvane"_s).palette, u"forest"_s);
  QTemporaryDir empty;
  StudioSetup none(empty.path(), nullptr);
  EXPECT_EQ(none.brand(u"x.corvane"_s), Brand::standard());
  EXPECT_FALSE(none.change(Change::colours, palette("forest")));
}

TEST_F(BrandStepsTest, OwnMusicIsKeptAsACopy) {
  const QString song = QDir(dir.path()).filePath(u"theme song.wav"_s);
  {
    std::vector<float> samples(4800, 0.1f);
    auto writer = AudioCore::FileWriter::open(song.toStdString(), AudioCore::FileWriter::Kind::Wav(), 1);
    ASSERT_TRUE(writer && writer->write(samples.data(), 4800) && writer->close());
  }
  const auto kept = wait(setup.keep(song));
  ASSERT_TRUE(kept);
  const auto* own = kept->ownFile();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->name, u"theme song.wav"_s);
  // The copy gets a made-up name and the .caf ending, while the name shown to people stays that of
  // the chosen file.
  EXPECT_TRUE(own->file.startsWith(u"media/s_"_s) && own->file.endsWith(u".caf"_s)) << own->file.toStdString();
  EXPECT_TRUE(QFile::exists(QDir(setup.musicFolder()).filePath(own->file)));
  // Keeping the same song twice gives two files, so a later copy never replaces one that a brand
  // or a step refers to.
  const auto again = wait(setup.keep(song));
  ASSERT_TRUE(again);
  EXPECT_NE(again->ownFile()->file, own->file);
  // Keeping alone does not touch the brand.
  EXPECT_EQ(setup.show()->brand, Brand::standard());

  const auto file = setup.file(*kept, nullptr);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->url, QDir(setup.musicFolder()).filePath(own->file));
  EXPECT_EQ(file->kind, VezuveVor::Source::Kind::imported);
  EXPECT_EQ(file->name, u"theme song.wav"_s);
  // A path that leads out of the show music folder is not used.
  EXPECT_FALSE(setup.file(Brand::Music::own(u"x"_s, u"../Shows.json"_s), nullptr));
  EXPECT_FALSE(setup.file(Brand::Music::own(u"x"_s, u"/etc/passwd"_s), nullptr));

  const QString text = QDir(dir.path()).filePath(u"notes.txt"_s);
  QFile notes(text);
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("not audio");
  notes.close();
  EXPECT_EQ(wait(setup.keep(text)).error(), StudioSetup::BrandMusicError::unreadable);

  // "Show music" blocked by a file: its folders cannot be made.
  QTemporaryDir blocked;
  // Opening for writing creates an empty plain file, which stays after the temporary object closes
  // it.
  QFile(QDir(blocked.path()).filePath(u"Show music"_s)).open(QIODevice::WriteOnly);
  StudioSetup other(blocked.path(), nullptr);
  EXPECT_EQ(wait(other.keep(song)).error(), StudioSetup::BrandMusicError::notKept);
}

// The same music gives no file with no library, then none with an unprepared one, and a file once
// prepare has finished.
TEST_F(BrandStepsTest, StarterMusicNeedsAReadyLibrary) {
  const auto music = Brand::Music::starter(StarterSound::softSting);
  EXPECT_FALSE(setup.file(music, nullptr));
  Corvane::SoundLibrary library(dir.path());
  EXPECT_FALSE(setup.file(music, &library));
  QCoro::waitFor(library.prepare());
  const auto file = setup.file(music, &library);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->kind, VezuveVor::Source::Kind::library);
  // A starter sound is named by its identifier, as it has no file name chosen by a person.
  EXPECT_EQ(file->name, u"soft-sting"_s);
  EXPECT_EQ(file->url, library.sound(StarterSound::softSting)->file);
}
