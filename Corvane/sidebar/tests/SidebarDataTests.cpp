/*
 * Drives one SidebarData with a real router, library and show setup and checks the rows it offers:
 * places in section 0, episodes in section 1. A test changes what the sidebar depends on, by
 * publishing library rows, moving the router or adding shows, and then reads places() or
 * episodes() again. Clicks are played with activate(section, row) and judged by the route the
 * router ends on. The clock is fixed, so whether an episode counts as released depends only on the
 * release time a test gives it.
 */
#include "AppRouter.hpp"
#include "Hearings.hpp"
#include "Library.hpp"
#include "SidebarData.hpp"
#include "SignInState.hpp"
#include "StudioSetup.hpp"
#include "SignedIn.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Stage = EpisodeStatus::Stage;

namespace {

// Release times are written relative to this: now is already live, now + 1 is not yet, and now -
// 86400 is a day past.
constexpr std::int64_t now = 1'800'000'000;

using CorvaneTesting::SignedIn;

// The name becomes the last part of the path, so "a" is /lib/a, and it is also the name show()
// claims the episode by. The two must match for a show to find its episodes.
LibrarySummary summary(const QString& name, const QString& title, Stage stage = Stage::editing,
                       std::optional<std::int64_t> release = std::nullopt) {
  return {.url = QUrl::fromLocalFile(u"/lib/"_s + name), .title = title, .status = {stage, release}};
}

// The part of a SidebarItem that whole rows are compared by; `button` is left out and checked
// separately. The stream operator makes GoogleTest print a readable row when a comparison fails.
struct Seen {
  QString icon, title, detail;
  bool selected;
  friend bool operator==(const Seen&, const Seen&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << s.icon.toStdString() << " " << s.title.toStdString() << " [" << s.detail.toStdString() << "]"
               << (s.selected ? " selected" : "");
  }
};

// Keeps the order of the items, so comparing the result checks the order of the rows as well.
std::vector<Seen> seen(const std::vector<SidebarItem>& items) {
  std::vector<Seen> out;
  for (const auto& item : items) out.push_back({item.icon, item.title, item.detail, item.selected});
  return out;
}

class Sidebar : public ::testing::Test {
 protected:
  // The library starts out loading and no show exists, so a test has no episode rows until it
  // calls load().
  void SetUp() override {
    data.setRouter(&router);
    data.setLibrary(&library);
    data.setClock([] { return now; });
  }
  // Each call replaces the rows of the one before, which lets a test load case after case into the
  // same fixture.
  void load(QList<LibrarySummary> rows) { library.publish(Library::State::loaded, std::move(rows)); }

  // Adds a show, makes it current and claims the episodes for it.
  void show(const QString& name, const QStringList& episodes) {
    // The show has to be added first: claim() names no show, so the episodes go to the one that is
    // current.
    setup.add(name, StudioSetup::People::solo);
    for (const QString& episode : episodes) setup.claim(episode);
  }

  // The order of these members matters. The setup needs the directory's path, the library and
  // router take the address of the setup, and `data` comes last so that it is destroyed before the
  // router and library it was given.
  QTemporaryDir dir;
  StudioSetup setup{dir.path(), nullptr};
  Library library{u"/lib"_s, Library::State::loading, &setup, nullptr};
  SignedIn session;
  AppRouter router{Route::to(Route::Kind::home), &session, &setup};
  SidebarData data;
};

}  // namespace

// "New episode" is expected unselected even on its own route, where the case has -1, because it is
// a button and not a place one stays at.
TEST_F(Sidebar, PlacesAndWhichIsSelected) {
  struct Case {
    Route route;
    int selected;  // index among the places, -1 for none
  };
  const QUrl package = QUrl::fromLocalFile(u"/lib/a"_s);
  const QList<Case> cases{
      {Route::to(Route::Kind::home), 1},      {Route::to(Route::Kind::postingPlan), 2},
      {Route::to(Route::Kind::brandKit), 3},  {Route::to(Route::Kind::newEpisode), -1},
      {Route::to(Route::Kind::settings), -1}, {Route::episode(package.toLocalFile(), EpisodeStage::edit), -1}};
  // One SidebarData goes through all the routes, so a selection left over from the route before
  // would show up as a mismatch.
  for (const auto& c : cases) {
    router.go(c.route);
    std::vector<Seen> expected{{u"sf:plus"_s, u"New episode"_s, {}, false},
                               {u"sf:square.grid.2x2"_s, u"Studio"_s, {}, false},
                               {u"sf:calendar"_s, u"Posting plan"_s, {}, false},
                               {u"sf:paintpalette"_s, u"Brand kit"_s, {}, false}};
    if (c.selected >= 0) expected[std::size_t(c.selected)].selected = true;
    EXPECT_EQ(seen(data.places()), expected);
  }
  EXPECT_TRUE(data.places().front().button);
}

TEST_F(Sidebar, PlacesGoWhereTheyName) {
  const QList<Route> expected{Route::to(Route::Kind::newEpisode), Route::to(Route::Kind::home),
                              Route::to(Route::Kind::postingPlan), Route::to(Route::Kind::brandKit)};
  for (int i = 0; i < expected.size(); ++i) {
    // Settings is no place in the list and the flag is raised by hand, so each pass shows that
    // activate() itself moved the route and lowered the flag.
    router.go(Route::to(Route::Kind::settings));
    router.setWantsAllEpisodes(true);
    data.activate(0, i);
    EXPECT_EQ(router.route(), expected[i]) << i;
    EXPECT_FALSE(router.wantsAllEpisodes());
  }
}

// An episode opens at the stage its row shows. A release time that has been reached overrides the
// stored stage: "past" is still editing, yet it reads "Live" and opens at publish.
TEST_F(Sidebar, EpisodeRowsByStageAndRelease) {
  struct Case {
    LibrarySummary summary;
    Seen row;
    EpisodeStage opens;
  };
  const QList<Case> cases{
      {summary(u"p"_s, u"Pilot"_s, Stage::planning),
       {u"sf:doc.text"_s, u"Pilot"_s, u"Plan"_s, false},
       EpisodeStage::plan},
      {summary(u"r"_s, u"R"_s, Stage::recording), {u"sf:mic"_s, u"R"_s, u"Record"_s, false}, EpisodeStage::record},
      {summary(u"e"_s, u"E"_s, Stage::editing), {u"sf:waveform"_s, u"E"_s, u"Edit"_s, false}, EpisodeStage::edit},
      {summary(u"k"_s, u"K"_s, Stage::packaging),
       {u"sf:waveform"_s, u"K"_s, u"Package"_s, false},
       EpisodeStage::package},
      {summary(u"c"_s, u"C"_s, Stage::clips), {u"sf:waveform"_s, u"C"_s, u"Clips"_s, false}, EpisodeStage::clips},
      {summary(u"u"_s, u"U"_s, Stage::publishing),
       {u"sf:waveform"_s, u"U"_s, u"Publish"_s, false},
       EpisodeStage::publish},
      {summary(u"o"_s, u"O"_s, Stage::out),
       {u"sf:checkmark.circle"_s, u"O"_s, u"Live"_s, false},
       EpisodeStage::publish},
      {summary(u"untitled"_s, {}, Stage::editing),
       {u"sf:waveform"_s, u"1 \u00b7 Untitled episode"_s, u"Edit"_s, false},
       EpisodeStage::edit},
      // Released this very second: live. One second before its release: still its stage.
      {summary(u"now"_s, u"N"_s, Stage::publishing, now),
       {u"sf:checkmark.circle"_s, u"N"_s, u"Live"_s, false},
       EpisodeStage::publish},
      {summary(u"soon"_s, u"S"_s, Stage::packaging, now + 1),
       {u"sf:waveform"_s, u"S"_s, u"Package"_s, false},
       EpisodeStage::package},
      {summary(u"past"_s, u"P"_s, Stage::editing, now - 86400),
       {u"sf:checkmark.circle"_s, u"P"_s, u"Live"_s, false},
       EpisodeStage::publish},
  };
  for (const auto& c : cases) {
    load({c.summary});
    // The case before ended on its episode; starting from home means the route checked below can
    // only come from activate().
    router.go(Route::to(Route::Kind::home));
    EXPECT_EQ(seen(data.episodes()), std::vector<Seen>{c.row});
    data.activate(1, 0);
    EXPECT_EQ(router.route(), Route::episode(c.summary.url.toLocalFile(), c.opens)) << c.row;
  }
}

// The last row appears from the fifth episode on and counts all of them, not just the hidden ones:
// with 5 loaded there are four episodes and "All episodes" with "5", not "1".
TEST_F(Sidebar, FourEpisodesThenAllEpisodesWithTheWholeCount) {
  QList<LibrarySummary> rows;
  for (int i = 1; i <= 6; ++i) rows.append(summary(QString::number(i), u"Episode "_s + QString::number(i)));
  struct Case {
    int count;
    QStringList titles;
    QString allDetail;  // empty: no "All episodes" row
  };
  const QList<Case> cases{
      {0, {}, {}},
      {4, {u"Episode 1"_s, u"Episode 2"_s, u"Episode 3"_s, u"Episode 4"_s}, {}},
      {5, {u"Episode 1"_s, u"Episode 2"_s, u"Episode 3"_s, u"Episode 4"_s, u"All episodes"_s}, u"5"_s},
      {6, {u"Episode 1"_s, u"Episode 2"_s, u"Episode 3"_s, u"Episode 4"_s, u"All episodes"_s}, u"6"_s}};
  for (const auto& c : cases) {
    load(rows.mid(0, c.count));
    const auto items = data.episodes();
    QStringList titles;
    for (const auto& item : items) titles << item.title;
    EXPECT_EQ(titles, c.titles) << c.count;
    if (!c.allDetail.isEmpty()) {
      EXPECT_EQ(items.back().icon, u"sf:tray.full"_s);
      EXPECT_EQ(items.back().detail, c.allDetail);
      EXPECT_FALSE(items.back().selected);
    }
  }
  // Already home: stays home and the archive is asked for, after go() cleared it.
  router.go(Route::to(Route::Kind::home));
  // The last case leaves six episodes loaded, so rows 0 to 3 are episodes and row 4 is "All
  // episodes".
  data.activate(1, 4);
  EXPECT_EQ(router.route(), Route::to(Route::Kind::home));
  EXPECT_TRUE(router.wantsAllEpisodes());
}

// Of three rows the first is number 3 and the last number 1. "Pilot" takes number 2 without
// showing it, so titled episodes count too.
TEST_F(Sidebar, UntitledEpisodesAreToldApartByTheirNumber) {
  // Newest first, as the library lists them; numbered in the show from the oldest, as home does.
  load({summary(u"c"_s, {}), summary(u"b"_s, u"Pilot"_s), summary(u"a"_s, {})});
  QStringList titles;
  for (const auto& item : data.episodes()) titles << item.title;
  EXPECT_EQ(titles, (QStringList{u"3 \u00b7 Untitled episode"_s, u"Pilot"_s, u"1 \u00b7 Untitled episode"_s}));
}

TEST_F(Sidebar, TheCurrentShowsEpisodesOrTheWholeLibraryWithoutOne) {
  EXPECT_TRUE(data.episodes().empty());  // loading
  load({summary(u"a"_s, u"A"_s), summary(u"b"_s, u"B"_s), summary(u"c"_s, u"C"_s)});
  EXPECT_EQ(data.episodes().size(), 3u);
  // Before this no show exists and all three episodes are listed. "Two" is added last and so is
  // current, which leaves only its episode b.
  show(u"One"_s, {u"c"_s, u"a"_s});
  show(u"Two"_s, {u"b"_s});
  ASSERT_EQ(data.episodes().size(), 1u);
  EXPECT_EQ(data.episodes()[0].title, u"B"_s);
  EXPECT_EQ(data.showName(), u"Two"_s);
  // A failure after a good load must not leave the old rows standing.
  library.publish(Library::State::failed);
  EXPECT_TRUE(data.episodes().empty());

  // A current identifier no show has falls back to the first show; library order is kept.
  QTemporaryDir other;
  // The file is written and closed before the StudioSetup is made on its directory, so the text is
  // on disk and not in QFile's buffer when the setup looks for it.
  QFile file(QDir(other.path()).filePath(u"Shows.json"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"current":"gone","shows":[{"id":"1","name":"One","people":"solo","episodes":["c","a"]},
                 {"id":"2","name":"Two","people":"solo","episodes":["b"]}]})");
  file.close();
  StudioSetup gone{other.path(), nullptr};
  Library goneLibrary{u"/lib"_s, Library::State::loading, &gone, nullptr};
  SidebarData goneData;
  goneData.setLibrary(&goneLibrary);
  goneLibrary.publish(Library::State::loaded,
                      {summary(u"a"_s, u"A"_s), summary(u"b"_s, u"B"_s), summary(u"c"_s, u"C"_s)});
  // The first show names c before a, but the rows come as A, C, as the library lists them; B
  // belongs to the second show and stays out.
  ASSERT_EQ(goneData.episodes().size(), 2u);
  EXPECT_EQ(goneData.episodes()[0].title, u"A"_s);
  EXPECT_EQ(goneData.episodes()[1].title, u"C"_s);
}

// The row of b, which is being edited, would open at edit; with the route at mix it is still
// selected, so the episode decides and not the stage.
TEST_F(Sidebar, TheOpenEpisodesRowIsSelectedWhateverItsStage) {
  load({summary(u"a"_s, u"A"_s), summary(u"b"_s, u"B"_s)});
  show(u"One"_s, {u"a"_s, u"b"_s});
  router.go(Route::episode(u"/lib/b"_s, EpisodeStage::mix));
  const auto items = data.episodes();
  EXPECT_FALSE(items[0].selected);
  EXPECT_TRUE(items[1].selected);
  for (const auto& place : data.places()) EXPECT_FALSE(place.selected) << place.title.toStdString();
}

TEST_F(Sidebar, TellsItsViewsOfEveryChange) {
  int changes = 0;
  QObject::connect(&data, &SidebarData::changed, [&] { ++changes; });
  const std::function<void()> steps[] = {[&] { router.go(Route::to(Route::Kind::brandKit)); }, [&] { load({}); },
                                         [&] { show(u"One"_s, {}); }};
  // Each step must signal at least once; how often is left open, since one step may change several
  // things.
  for (const auto& step : steps) {
    const int before = changes;
    step();
    EXPECT_GT(changes, before);
  }
  const int before = changes;
  // The first step already brought the router here, so going again must stay silent.
  router.go(Route::to(Route::Kind::brandKit));  // no change
  EXPECT_EQ(changes, before);
}

// While an episode's recordings are heard its row says so in place of its stage, and its views hear of it.
TEST_F(Sidebar, AnEpisodeBeingHeardSaysSo) {
  load({summary(u"a"_s, u"A"_s), summary(u"b"_s, u"B"_s)});
  int changes = 0;
  QObject::connect(&data, &SidebarData::changed, [&] { ++changes; });
  // Set with a trailing slash and cleared below without one: both spellings must mean the episode
  // at /lib/b.
  Hearings::shared().setHeard(u"/lib/b/"_s, true);
  EXPECT_GT(changes, 0);
  EXPECT_EQ(seen(data.episodes()), (std::vector<Seen>{{u"sf:waveform"_s, u"A"_s, u"Edit"_s, false},
                                                     {u"sf:waveform"_s, u"B"_s, u"Transcribing"_s, false}}));
  // Clearing it also keeps the mark from reaching later tests through the shared object.
  Hearings::shared().setHeard(u"/lib/b"_s, false);
  EXPECT_EQ(seen(data.episodes())[1].detail, u"Edit"_s);
}
