/*
 * Exercises the store of shows through its file: what it reads, what it writes, and what it does
 * when either goes wrong. Most tests write Shows.json by hand or through one store, then open a
 * second store on the same folder to stand for the next start. The sound check goes through the
 * settings instead of that file. A last table covers the initials taken from a show's name.
 */
#include "StudioSetup.hpp"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using Corvane::StudioSetup;
using People = StudioSetup::People;
using namespace Qt::StringLiterals;

namespace {

// A store over a temporary library folder and settings file.
class StudioSetupTest : public ::testing::Test {
 protected:
  // dir is declared before settings, so its path is ready here. The settings file lies in the
  // library folder, next to Shows.json.
  StudioSetupTest() : settings(QDir(dir.path()).filePath(QStringLiteral("settings.ini")), QSettings::IniFormat) {}

  QString shows() const { return QDir(dir.path()).filePath(QStringLiteral("Shows.json")); }
  void write(const char* text) {
    QFile file(shows());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  // Gives empty bytes when there is no file to open.
  QByteArray stored() const {
    QFile file(shows());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray{};
  }
  qint64 writtenAt() const {
    return QFileInfo(shows()).exists() ? QFileInfo(shows()).lastModified().toMSecsSinceEpoch() : -1;
  }
  // Each call makes a new store that reads the disk again, while stores opened earlier stay as
  // they were.
  std::unique_ptr<StudioSetup> open() { return std::make_unique<StudioSetup>(dir.path(), &settings); }
  QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files); }

  QTemporaryDir dir;
  QSettings settings;
};

// Has no current show, and the first entry lacks ideas while both lack a brand. That makes it a
// test of the defaults as well.
constexpr const char* twoShows = R"({"shows":[
  {"id":"A","name":"One","people":"solo","episodes":["a.corvane"]},
  {"id":"B","name":"Two","people":"guests","episodes":["b.corvane"],"ideas":["x"]}]})";

VezuveVor::SoundCheck aCheck() { return {"mic-1", "Desk mic", -55.0, 0, -20.0, -3.0, 4.0, 0.2}; }

}  // namespace

TEST_F(StudioSetupTest, EmptyStoreWritesNothing) {
  auto setup = open();
  EXPECT_TRUE(setup->shows().isEmpty());
  EXPECT_FALSE(setup->current());
  EXPECT_FALSE(setup->show());
  const auto start = setup->start();
  EXPECT_EQ(start.voices, 1);
  EXPECT_EQ(start.sound, VezuveVor::StudioSound::standard());
  EXPECT_TRUE(start.title.isEmpty());
  EXPECT_TRUE(start.music.empty());
  // With no show to act on, each of these calls must pass quietly: no file and no message.
  setup->claim(QStringLiteral("x.corvane"));
  setup->use(QStringLiteral("idea"));
  setup->offer({QStringLiteral("idea")});
  setup->switchTo(QStringLiteral("A"));
  EXPECT_FALSE(QFile::exists(shows()));
  EXPECT_TRUE(setup->problem().isEmpty());
}

TEST_F(StudioSetupTest, CurrentShowAndBelonging) {
  write(twoShows);
  auto setup = open();
  EXPECT_EQ(setup->current(), QStringLiteral("A"));
  EXPECT_EQ(setup->show()->id, QStringLiteral("A"));
  const auto one = setup->shows()[0], two = setup->shows()[1];
  struct Row {
    const char* episode;
    bool inOne, inTwo;
  };
  // An episode that no show has claimed belongs to the first show, so loose.corvane is held by One
  // and not by Two.
  for (Row row : {Row{"a.corvane", true, false}, Row{"b.corvane", false, true}, Row{"loose.corvane", true, false}}) {
    EXPECT_EQ(setup->holds(QString::fromUtf8(row.episode), one), row.inOne) << row.episode;
    EXPECT_EQ(setup->holds(QString::fromUtf8(row.episode), two), row.inTwo) << row.episode;
  }
  EXPECT_EQ(two.ideas, QStringList{QStringLiteral("x")});
  EXPECT_EQ(one.brand, Corvane::Brand::standard());

  // A current id that names no show: kept as it is, the first show stands in.
  write(R"({"current":"gone","shows":[{"id":"A","name":"One","people":"cohost","episodes":[]}]})");
  auto other = open();
  EXPECT_EQ(other->current(), QStringLiteral("gone"));
  EXPECT_EQ(other->show()->id, QStringLiteral("A"));
  EXPECT_EQ(other->start().voices, 2);
  // The claim goes to the show standing in, although the stored current id names another.
  other->claim(QStringLiteral("n.corvane"));
  EXPECT_EQ(other->shows()[0].episodes, QStringList{QStringLiteral("n.corvane")});
}

TEST_F(StudioSetupTest, AddSwitchClaimAndTheFileRoundTrip) {
  auto setup = open();
  QSignalSpy changed(setup.get(), &StudioSetup::showsChanged);
  setup->add(QStringLiteral("  Night Shift  "), People::cohost);
  const QString first = setup->show()->id;
  EXPECT_EQ(setup->show()->name, QStringLiteral("Night Shift"));
  EXPECT_EQ(first.size(), 36);
  EXPECT_EQ(first, first.toUpper());
  EXPECT_EQ(setup->start().voices, 2);
  // A name already in use is accepted; the id is what tells shows apart.
  setup->add(QStringLiteral("Night Shift"), People::solo);
  EXPECT_NE(setup->show()->id, first);
  EXPECT_EQ(setup->shows().size(), 2);

  setup->switchTo(first);
  EXPECT_EQ(setup->current(), first);
  setup->claim(QStringLiteral("e1.corvane"));
  const QByteArray once = stored();
  // Counted from here on, as the calls above have rightly announced changes. Claiming the same
  // episode again, switching to the show already current and switching to an unknown one must
  // neither signal nor alter the file.
  const auto counted = changed.count();
  setup->claim(QStringLiteral("e1.corvane"));
  setup->switchTo(first);
  setup->switchTo(QStringLiteral("nobody"));
  EXPECT_EQ(changed.count(), counted);
  EXPECT_EQ(stored(), once);

  // Sorted keys, pretty printed; a new store reads back the same shows.
  const std::string text = once.toStdString();
  EXPECT_LT(text.find("\"current\""), text.find("\"shows\""));
  // The closing quote matters in the search for "name": without it the search would hit "names"
  // inside the brand, which comes earlier, and the order would look wrong.
  const auto brand = text.find("\"brand\""), episodes = text.find("\"episodes\""), id = text.find("\"id\""),
             ideas = text.find("\"ideas\""), name = text.find("\"name\""), people = text.find("\"people\"");
  EXPECT_TRUE(brand < episodes && episodes < id && id < ideas && ideas < name && name < people);
  EXPECT_NE(text.find("\n  "), std::string::npos);
  auto again = open();
  EXPECT_EQ(again->shows(), setup->shows());
  EXPECT_EQ(again->current(), setup->current());
}

// A library whose Music folder is missing: Music is made as the desktop makes it (the umask's
// mode), the library folder itself private.
TEST_F(StudioSetupTest, MusicIsMadeWithTheUmaskTheLibraryPrivate) {
  const QString music = dir.filePath(u"home/Music"_s), library = music + u"/Corvane"_s;
  // A fixed umask makes the expected mode certain: 0777 without 022 is 0755. It applies to the
  // whole process, so the old one is put back right after the store is done.
  const mode_t before = ::umask(022);
  {
    StudioSetup setup(library, &settings);
    setup.add(u"Night Shift"_s, People::solo);
  }
  ::umask(before);
  ASSERT_TRUE(QFileInfo::exists(library + u"/Shows.json"_s));
  struct stat made {};
  ASSERT_EQ(::stat(QFile::encodeName(music).constData(), &made), 0);
  // The mask drops the file type bits and leaves the permissions to compare.
  EXPECT_EQ(made.st_mode & 07777, 0755u);
  ASSERT_EQ(::stat(QFile::encodeName(library).constData(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0700u);
}

TEST_F(StudioSetupTest, MissingBrandAndIdeasAreWrittenOnSave) {
  write(R"({"shows":[{"id":"A","name":"One","people":"solo","episodes":[],"unknown":true}]})");
  auto setup = open();
  ASSERT_EQ(setup->shows().size(), 1);
  // Using an idea that isn't in the list still saves the show, and that save fills in the missing
  // brand and ideas.
  setup->use(QStringLiteral("nothing"));
  const auto json = nlohmann::json::parse(stored().toStdString());
  EXPECT_EQ(json.at("shows")[0].at("brand").at("palette"), "midnight");
  EXPECT_TRUE(json.at("shows")[0].at("ideas").empty());
}

TEST_F(StudioSetupTest, IdeasOfferedAndUsed) {
  write(R"({"shows":[{"id":"A","name":"One","people":"solo","episodes":[],"ideas":["b","c"]}]})");
  auto setup = open();
  setup->offer({QStringLiteral(" a "), QString(), QStringLiteral("B")});
  // " a " is trimmed and the empty idea dropped. "B" replaces the older "b", as ideas are compared
  // without case, and "c" stays behind the new ones.
  EXPECT_EQ(setup->show()->ideas, (QStringList{u"a"_s, u"B"_s, u"c"_s}));
  setup->offer({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s});
  // The list holds at most five: the sixth and seventh offers fall off, and so do all the older
  // ideas.
  EXPECT_EQ(setup->show()->ideas, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));

  setup->offer({u"idea"_s, u"Idea"_s});
  // Of two offers that differ only in case the first is kept.
  EXPECT_EQ(setup->show()->ideas.first(), u"idea"_s);
  setup->offer({u"IDEA x"_s});
  setup->use(u"IDEA"_s);
  // "IDEA" removes "idea", whatever the case. contains() compares whole entries, so "IDEA x" does
  // not count as a match.
  EXPECT_FALSE(setup->show()->ideas.contains(u"idea"_s, Qt::CaseInsensitive));
  // With the file gone, its return can only come from the next call, which saves even when nothing
  // matched.
  QFile::remove(shows());
  setup->use(u"not there"_s);
  EXPECT_TRUE(QFile::exists(shows()));
}

TEST_F(StudioSetupTest, DamagedFileIsKeptAsideAndTheUserTold) {
  // In order: not JSON, an unknown people value, no episodes, and a brand with an unknown font.
  // One bad entry makes the whole file count as damaged.
  const char* damaged[] = {
      "{ not json",
      R"({"shows":[{"id":"A","name":"One","people":"band","episodes":[]}]})",
      R"({"shows":[{"id":"A","name":"One","people":"solo"}]})",
      R"({"shows":[{"id":"A","name":"One","people":"solo","episodes":[],"brand":{"palette":"x","font":"y","names":[]}}]})",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    // Each case starts in an empty folder, or files set aside by earlier cases would spoil the
    // count below. The folder itself is removed too, so it is made again.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    write(text);
    auto setup = open();
    EXPECT_TRUE(setup->shows().isEmpty());
    EXPECT_FALSE(setup->problem().isEmpty());
    EXPECT_FALSE(QFile::exists(shows()));
    QStringList aside = entries().filter(QStringLiteral("damaged"));
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(dir.path()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(text));
    // The message names the file that was set aside, so the user can find it.
    EXPECT_TRUE(setup->problem().contains(aside.first()));

    // The next start finds a healthy file and says nothing.
    setup->add(u"New"_s, People::solo);
    EXPECT_EQ(open()->shows().size(), 1);
    EXPECT_TRUE(open()->problem().isEmpty());
  }
}

TEST_F(StudioSetupTest, FailedSaveIsShownAndTakenBackWhenASaveWorks) {
  auto setup = open();
  QDir(dir.path()).mkdir(u"Shows.json"_s);  // a folder where the file should be
  QSignalSpy told(setup.get(), &StudioSetup::problemChanged);
  setup->add(u"One"_s, People::solo);
  // The show stays in memory although it could not be written.
  EXPECT_EQ(setup->shows().size(), 1);
  EXPECT_FALSE(setup->problem().isEmpty());
  QDir(dir.path()).rmdir(u"Shows.json"_s);
  setup->add(u"Two"_s, People::solo);
  EXPECT_TRUE(setup->problem().isEmpty());
  // One signal when the message appears and one when it is withdrawn.
  EXPECT_EQ(told.count(), 2);
  // A save writes the full list, so the show whose own save failed is on disk now as well.
  EXPECT_EQ(open()->shows().size(), 2);
}

TEST_F(StudioSetupTest, SoundCheckKeptInTheSettings) {
  auto setup = open();
  setup->keep(aCheck());
  EXPECT_EQ(setup->soundCheck(), aCheck());
  EXPECT_EQ(open()->soundCheck(), aCheck());
  EXPECT_EQ(open()->start().sound, aCheck().sound());

  settings.setValue(u"setup.soundCheck"_s, QByteArray("{broken"));
  auto damaged = open();
  // An unreadable sound check counts as none, and keeping a new one overwrites it.
  EXPECT_FALSE(damaged->soundCheck());
  damaged->keep(aCheck());
  EXPECT_EQ(open()->soundCheck(), aCheck());

  auto infinite = aCheck();
  // JSON has no infinity, so this check can't be stored. The old entry is removed, or the next
  // start would bring back an outdated one. The running store still holds the new check.
  infinite.spoken = std::numeric_limits<double>::infinity();
  damaged->keep(infinite);
  EXPECT_FALSE(settings.contains(u"setup.soundCheck"_s));
  EXPECT_EQ(damaged->soundCheck(), infinite);
}

TEST(ShowInitials, Table) {
  struct Row {
    const char* name;
    const char* initials;
  };
  // At most two initials, from the first words after a leading article. "a-b c" splits at the
  // hyphen too, and dropping "a" leaves B and C. An article that is the whole name is kept, digits
  // count as initials, and a name without letters or digits gives none.
  const Row rows[] = {{"The Night Shift", "NS"},
                      {"The", "T"},
                      {"a-b c", "BC"},
                      {"Radio 4 Live", "R4"},
                      {"über café", "ÜC"},
                      {"--", ""},
                      {"", ""},
                      {"An Hour", "H"},
                      {"solo", "S"}};
  for (const Row& row : rows) {
    StudioSetup::Show show;
    show.name = QString::fromUtf8(row.name);
    EXPECT_EQ(show.initials(), QString::fromUtf8(row.initials)) << row.name;
  }
}
