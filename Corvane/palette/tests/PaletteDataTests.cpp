/*
 * Runs PaletteData over an AppRouter, a Library and a StudioSetup, with fakes for the Producer and
 * its open episode. The fixture starts at the home place with one show; each test then changes the
 * route, the library rows or the fakes' plain fields and reads the places, asks or highlight back.
 * The fakes raise no signals, so these tests rely on PaletteData reading its sources anew on each
 * call.
 */
#include "SignedIn.hpp"
#include "AppRouter.hpp"
#include "DeskEpisode.hpp"
#include "Library.hpp"
#include "PaletteData.hpp"
#include "PaletteProducer.hpp"
#include "SignInState.hpp"
#include "StudioSetup.hpp"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <VezuveVor/document/Episode.hpp>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Kind = Route::Kind;
using Stage = EpisodeStatus::Stage;

namespace {

using CorvaneTesting::SignedIn;

// It has to be a QObject as well as a DeskEpisode, and its package matches the row "open.corvane"
// that one test publishes, so that the row and the open episode count as the same one.
class Episode : public QObject, public DeskEpisode {
  Q_OBJECT
  Q_INTERFACES(Corvane::DeskEpisode)
 public:
  VezuveVor::Episode doc{};
  QString package = u"/lib/open.corvane"_s;
  QString packagePath() const override { return package; }
  const VezuveVor::Episode& document() const override { return doc; }
  std::optional<QString> undoTitle() const override { return std::nullopt; }
  std::optional<QString> redoTitle() const override { return std::nullopt; }
  void undo() override {}
  void redo() override {}
};

// Hands back whatever a test puts in its fields and records what the palette does to it. It does
// not look at the route, so shown stays set even after the router leaves the episode.
class Producer : public PaletteProducer {
 public:
  Library* lib = nullptr;
  Episode* shown = nullptr;
  QStringList said;
  std::optional<Brain> thinking = Brain::claudeCode;
  bool open = false;
  QStringList sent;
  Library* library() const override { return lib; }
  DeskEpisode* shownEpisode() const override { return shown; }
  QStringList suggestions() const override { return said; }
  std::optional<Brain> answering() const override { return thinking; }
  void setOpen(bool value) override { open = value; }
  void send(const QString& message, const QString& telling) override {
    // Checked on each question sent: the palette passes the message alone, with nothing in the
    // second argument.
    EXPECT_TRUE(telling.isEmpty());
    sent << message;
  }
};

LibrarySummary summary(const QString& name, const QString& title, Stage stage,
                       std::optional<std::int64_t> release = {}) {
  LibrarySummary row;
  row.url = QUrl::fromLocalFile(u"/lib/"_s + name);
  row.title = title;
  row.status = {stage, release};
  return row;
}

// A fixed clock, so that a release at exactly this second and one a second later can be told
// apart.
constexpr std::int64_t now = 1'800'000'000;

// The order of the members matters: settings needs dir, setup needs both, library and router need
// setup, and data takes the addresses of router and producer. Destruction runs the other way, so
// data goes first.
struct Palette : ::testing::Test {
  SignedIn session;
  QTemporaryDir dir;
  QSettings settings{dir.filePath(u"settings.ini"_s), QSettings::IniFormat};
  StudioSetup setup{dir.path(), &settings};
  Library library{u"/lib"_s, Library::State::loading, &setup, nullptr};
  AppRouter router{Route::to(Kind::home), &session, &setup};
  Producer producer;
  Episode open;
  PaletteData data{&router, &producer, QString()};

  void SetUp() override {
    producer.lib = &library;
    // Adding a show also makes it the current one, which later tests use to read the new show's
    // id.
    setup.add(u"Night Shift"_s, StudioSetup::People::solo);
    data.setClock([] { return now; });
  }
  // The current show holds these episodes, in library order.
  void holds(const QList<LibrarySummary>& rows) {
    // A file is claimed for the show that is current at this moment, so a test with two shows must
    // switch before it claims.
    for (const auto& row : rows) setup.claim(row.url.fileName());
    library.publish(Library::State::loaded, rows);
  }
  // Both halves are needed: the Producer must give the episode and the route must be on it,
  // because the fake does not derive one from the other.
  void showOpenEpisodeAt(EpisodeStage stage) {
    producer.shown = &open;
    router.go(Route::episode(open.package, stage));
  }
  QStringList titles() const {
    QStringList list;
    for (const auto& place : data.places()) list << place.title;
    return list;
  }
};

}  // namespace

// The place the user is at is left out, and the episode "First" does not appear without a query.
// Elsewhere there are six fixed places for five rows, so "Sound check" falls off the end; typing
// its name brings it back, which shows that the limit is applied after matching.
TEST_F(Palette, HomeWithoutAQueryListsTheFixedPlacesButStudio) {
  holds({summary(u"a.corvane"_s, u"First"_s, Stage::editing)});
  EXPECT_EQ(titles(),
            (QStringList{u"New episode"_s, u"Posting plan"_s, u"Brand kit"_s, u"Settings"_s, u"Sound check"_s}));
  router.go(Route::to(Kind::settings));
  EXPECT_EQ(titles(),
            (QStringList{u"Studio"_s, u"New episode"_s, u"Posting plan"_s, u"Brand kit"_s, u"Sound check"_s}));
  // On an episode that the Producer does not show, every fixed place is there.
  router.go(Route::episode(u"/lib/other.corvane"_s, EpisodeStage::mix));
  EXPECT_EQ(titles(), (QStringList{u"Studio"_s, u"New episode"_s, u"Posting plan"_s, u"Brand kit"_s, u"Settings"_s}));
  data.setQuery(u"sound check"_s);
  EXPECT_EQ(titles(), QStringList{u"Sound check"_s});
}

// The list starts at Record, skips Edit because it is on screen, and its five stages already fill
// the limit. Export would be the sixth row, so it is looked for with a query.
TEST_F(Palette, TheOpenEpisodesStagesFromItsFirstButTheShownOneThenExport) {
  open.doc.title = "Cold open";
  showOpenEpisodeAt(EpisodeStage::edit);
  EXPECT_EQ(titles(), (QStringList{u"Record"_s, u"Mix"_s, u"Package"_s, u"Clips"_s, u"Publish"_s}));
  const auto places = data.places();
  EXPECT_EQ(places[0].id, u"stage.record"_s);
  EXPECT_EQ(places[0].detail, u"Cold open"_s);
  EXPECT_EQ(places[1].target.route, Route::episode(open.package, EpisodeStage::mix));
  data.setQuery(u"export"_s);
  ASSERT_EQ(data.places().size(), 1);
  EXPECT_EQ(data.places()[0].title, u"Export\u2026"_s);
  EXPECT_TRUE(data.places()[0].target.exportSheet);
  // The title is read from the document each time, so clearing it shows in the next read without
  // any signal.
  open.doc.title.clear();
  EXPECT_EQ(data.places()[0].detail, u"Untitled episode"_s);
}

TEST_F(Palette, QueriesMatchEveryTokenFoldedInAnyOrder) {
  holds({summary(u"a.corvane"_s, u"Remix night"_s, Stage::editing),
         summary(u"b.corvane"_s, u"Café talk"_s, Stage::recording),
         summary(u"c.corvane"_s, u"MIXTAPE"_s, Stage::planning)});
  showOpenEpisodeAt(EpisodeStage::record);
  struct Case {
    QString query;
    QStringList titles;
  };
  // Tokens match inside words, so "mix" finds "Remix", and the open episode's stage comes before
  // the library's episodes. "plan three" matches only because the title "Posting plan" and its
  // detail "Three weeks of clips after release" are searched together.
  const std::vector<Case> cases{
      {u"mix"_s, {u"Mix"_s, u"Remix night"_s, u"MIXTAPE"_s}},
      {u"cafe"_s, {u"Café talk"_s}},
      {u" ,brand,, kit , "_s, {u"Brand kit"_s}},
      {u"kit brand"_s, {u"Brand kit"_s}},
      {u"plan three"_s, {u"Posting plan"_s}},
      {u"zzz"_s, {}},
  };
  for (const Case& c : cases) {
    data.setQuery(c.query);
    EXPECT_EQ(titles(), c.titles) << c.query.toStdString();
  }
  // Separators alone are no tokens: the places of an empty query.
  data.setQuery(QString());
  const QStringList empty = titles();
  for (const QString& query : {u",,,"_s, u"   "_s}) {
    data.setQuery(query);
    EXPECT_EQ(titles(), empty) << query.toStdString();
  }
}

TEST_F(Palette, EpisodesOfTheCurrentShowByTheStageTheyReached) {
  const QList<LibrarySummary> rows{summary(u"a.corvane"_s, {}, Stage::planning),
                                   summary(u"b.corvane"_s, u"Two"_s, Stage::packaging),
                                   summary(u"c.corvane"_s, u"Due"_s, Stage::publishing, now),
                                   summary(u"d.corvane"_s, u"Later"_s, Stage::publishing, now + 1),
                                   summary(u"open.corvane"_s, u"Open one"_s, Stage::editing)};
  holds(rows);
  // A row of another show is in the library but not offered.
  const QString first = setup.show()->id;
  // The new show becomes current, so z.corvane is claimed for it; switching back to the saved id
  // then makes that row belong to another show.
  setup.add(u"Day Shift"_s, StudioSetup::People::solo);
  setup.claim(u"z.corvane"_s);
  setup.switchTo(first);
  library.publish(Library::State::loaded, rows + QList{summary(u"z.corvane"_s, u"Other show"_s, Stage::editing)});
  showOpenEpisodeAt(EpisodeStage::edit);
  struct Row {
    QString title, detail, icon, file;
    EpisodeStage opens;
  };
  // The stage reached decides the detail and the stage opened. A release at now has already
  // happened, so "Due" reads "Live", while now + 1 still reads "Publish"; both open the publish
  // stage.
  const std::vector<Row> want{{u"Untitled episode"_s, u"Plan"_s, u"sf:doc.text"_s, u"a.corvane"_s, EpisodeStage::plan},
                              {u"Two"_s, u"Package"_s, u"sf:waveform"_s, u"b.corvane"_s, EpisodeStage::package},
                              {u"Due"_s, u"Live"_s, u"sf:checkmark.circle"_s, u"c.corvane"_s, EpisodeStage::publish},
                              {u"Later"_s, u"Publish"_s, u"sf:waveform"_s, u"d.corvane"_s, EpisodeStage::publish}};
  for (const Row& row : want) {
    data.setQuery(row.title + u' ' + row.detail);
    const auto found = data.places();
    // The row is sought by title, so other places that match the same words would not upset the
    // test.
    const auto it = std::find_if(found.begin(), found.end(), [&](const auto& p) { return p.title == row.title; });
    ASSERT_NE(it, found.end()) << row.title.toStdString();
    EXPECT_EQ(it->detail, row.detail);
    EXPECT_EQ(it->icon, row.icon);
    EXPECT_EQ(it->id, u"/lib/"_s + row.file);
    EXPECT_EQ(it->target.route, Route::episode(u"/lib/"_s + row.file, row.opens));
  }
  // The episode shown is not offered; on another place it is.
  for (const QString& query : {u"Open one"_s, u"Other show"_s}) {
    data.setQuery(query);
    EXPECT_TRUE(titles().filter(query).isEmpty()) << query.toStdString();
  }
  // The fake still gives the episode here; only the route has changed, and that is enough for its
  // row to be offered again.
  router.go(Route::to(Kind::home));
  data.setQuery(u"Open one"_s);
  EXPECT_EQ(titles(), QStringList{u"Open one"_s});
  // Without a show, the whole library once it is loaded.
  StudioSetup empty(dir.filePath(u"empty"_s), &settings);
  Library whole(dir.path(), Library::State::loaded, &empty, nullptr);
  whole.publish(Library::State::loaded, {summary(u"z.corvane"_s, u"Other show"_s, Stage::editing)});
  producer.lib = &whole;
  data.setQuery(u"Other show"_s);
  EXPECT_EQ(titles(), QStringList{u"Other show"_s});
  whole.publish(Library::State::loading);
  EXPECT_TRUE(titles().isEmpty());
}

// A show is found by its name: the current one opens the studio, another is switched to.
TEST_F(Palette, ShowsAreFoundByTheirNames) {
  const QString night = setup.show()->id;
  setup.add(u"Day Shift"_s, StudioSetup::People::solo);
  const QString day = setup.show()->id;
  setup.switchTo(night);
  showOpenEpisodeAt(EpisodeStage::edit);
  // An unfinished word is enough: "day" and "shi" both occur in "Day Shift".
  data.setQuery(u"day shi"_s);
  ASSERT_EQ(titles(), QStringList{u"Day Shift"_s});
  EXPECT_EQ(data.places().front().detail, u"Switch to this show"_s);
  data.setQuery(u"night"_s);
  ASSERT_EQ(titles(), QStringList{u"Night Shift"_s});
  EXPECT_EQ(data.places().front().detail, u"Your show · every episode"_s);
  data.setQuery(u"day shift"_s);
  // Setting the query put the highlight on the first row, the other show, so opening it changes
  // both the current show and the route.
  data.open();
  EXPECT_EQ(setup.show()->id, day);
  EXPECT_EQ(router.route(), Route::to(Kind::home));
}

TEST_F(Palette, AsksStartWithWhatWasTypedThenMatchingSuggestions) {
  producer.said = {u"Which episodes are here?"_s, u"Skip weekends"_s, u"Which agent should I use?"_s,
                   u"What leaves my Mac?"_s};
  struct Case {
    QString query;
    QStringList asks;
  };
  // The typed text is trimmed and takes one of the three places, so ",,," leaves room for two
  // suggestions although it matches all four. A suggestion equal to the typed text apart from case
  // is not repeated, and spaces alone count as nothing typed.
  const std::vector<Case> cases{
      {QString(), {u"Which episodes are here?"_s, u"Skip weekends"_s, u"Which agent should I use?"_s}},
      {u"  which  "_s, {u"which"_s, u"Which episodes are here?"_s, u"Which agent should I use?"_s}},
      {u"SKIP WEEKENDS"_s, {u"SKIP WEEKENDS"_s}},
      {u"   "_s, {u"Which episodes are here?"_s, u"Skip weekends"_s, u"Which agent should I use?"_s}},
      {u",,,"_s, {u",,,"_s, u"Which episodes are here?"_s, u"Skip weekends"_s}},
  };
  for (const Case& c : cases) {
    data.setQuery(c.query);
    EXPECT_EQ(data.asks(), c.asks) << c.query.toStdString();
    // Eight is the limit of five places plus that of three asks.
    EXPECT_LE(data.rows().size(), 8);
  }
}

TEST_F(Palette, TheHighlightMovesWithinTheRowsAndReturnsToTheFirstOnTyping) {
  data.move(-1);
  EXPECT_EQ(data.selected(), 0);
  data.move(+1);
  data.move(+1);
  EXPECT_EQ(data.selected(), 2);
  QSignalSpy selected(&data, &PaletteData::selectedChanged);
  // Assigning the same text still moves the highlight from 2 to 0, which is one signal; the second
  // assignment finds it at 0 already and raises none.
  data.setQuery(data.query());
  EXPECT_EQ(data.selected(), 0);
  EXPECT_EQ(selected.count(), 1);
  data.setQuery(data.query());
  EXPECT_EQ(selected.count(), 1) << "told although it stayed";
  data.move(100);
  EXPECT_EQ(data.selected(), 4) << "five places, no asks";
  // Down from the last place reaches the first ask.
  data.setQuery(u"posting"_s);
  // One place, "Posting plan", and one ask, the typed word itself, so the last index is 1.
  ASSERT_EQ(data.rows().size(), 2);
  data.move(1);
  EXPECT_TRUE(std::holds_alternative<QString>(data.rows()[data.selected()]));
  data.move(1);
  EXPECT_EQ(data.selected(), 1);
  // With no rows the highlight stays at 0 and return does nothing.
  PaletteData none(nullptr, nullptr, u"   "_s);
  EXPECT_TRUE(none.rows().isEmpty());
  none.move(1);
  none.open();
  EXPECT_EQ(none.selected(), 0);
}

TEST_F(Palette, OpeningARowClosesThePaletteAndActs) {
  router.setPaletteOpen(true);
  data.setQuery(u"brand"_s);
  data.open();
  EXPECT_FALSE(router.isPaletteOpen());
  EXPECT_EQ(router.route(), Route::to(Kind::brandKit));

  router.setPaletteOpen(true);
  // No place matches this sentence, so the first row is the question itself and open() sends it.
  data.setQuery(u"How loud is it?"_s);
  data.open();
  EXPECT_FALSE(router.isPaletteOpen());
  EXPECT_TRUE(producer.open);
  EXPECT_EQ(producer.sent, QStringList{u"How loud is it?"_s});

  showOpenEpisodeAt(EpisodeStage::mix);
  router.setPaletteOpen(true);
  data.setQuery(u"export"_s);
  data.open();
  EXPECT_EQ(router.sheet(), Sheet::exportSheet);
  // The export sheet comes up over the stage that was shown; the route must not move.
  EXPECT_EQ(router.route(), Route::episode(open.package, EpisodeStage::mix));
  EXPECT_FALSE(router.isPaletteOpen());

  EXPECT_EQ(data.brainName(), u"Producer on Claude Code"_s);
  producer.thinking = Brain::builtIn;
  EXPECT_EQ(data.brainName(), u"Producer on Built-in model"_s);
  // With no brain ready the footer says so, and where one is chosen.
  producer.thinking = std::nullopt;
  EXPECT_EQ(data.brainName(), QString::fromUtf8("Producer isn't set up \u00b7 Choose a brain in Settings"));
}

#include "PaletteDataTests.moc"
