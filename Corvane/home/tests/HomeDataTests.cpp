// The home model over library rows and temporary libraries, with the time, the zone and the
// locale fixed and the search's debounce waited on by hand: the greeting, numbering, the current
// episode and the monthly counts, the archive filter, the search in what was said, the facts it
// reads, a new episode, and the library's failure.
#include "AppRouter.hpp"
#include "Finished.hpp"
#include "HomeData.hpp"
#include "HomeTesting.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <coroutine>
#include <gtest/gtest.h>
#include <unicode/ucal.h>

namespace home_data {

using namespace Corvane;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;
using Stage = EpisodeStatus::Stage;
namespace fs = std::filesystem;

// 2027-01-15 10:00:00 UTC, a Friday.
constexpr std::int64_t friday = 1'800'007'200;
constexpr std::int64_t january = 1'798'761'600;  // 2027-01-01 00:00:00 UTC

// Sleeps of the debounce that end when the test says so.
struct Waits {
  struct Waiting {
    std::chrono::milliseconds length;
    std::coroutine_handle<> resume;
  };
  std::vector<Waiting> waiting;

  auto sleep() {
    return [this](std::chrono::milliseconds length) -> QCoro::Task<> {
      struct Gate {
        Waits* waits;
        std::chrono::milliseconds length;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle) { waits->waiting.push_back({length, handle}); }
        void await_resume() const {}
      };
      co_await Gate{this, length};
    };
  }
  // Ends every sleep begun so far.
  void pass() {
    for (auto waited : std::exchange(waiting, {})) waited.resume.resume();
  }
};

// Runs the event loop until `done` holds or `most` milliseconds have passed.
template <class Done>
bool until(Done done, qint64 most = 10'000) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < most) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return done();
}

struct Home : testing::Test, HomeTesting::Library {
  std::int64_t now = friday;
  Waits waits;

  HomeData::Seams seams() {
    auto made = HomeData::standardSeams();
    made.now = [this] { return now; };
    made.sleep = waits.sleep();
    made.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return made;
  }
  std::unique_ptr<HomeData> model(std::optional<HomeFacts> facts = std::nullopt) {
    return std::make_unique<HomeData>(&library, false, movies, std::move(facts), seams());
  }
  LibrarySummary row(const std::string& name, const QString& title, std::int64_t created, Stage stage = Stage::editing,
                     std::optional<std::int64_t> release = std::nullopt, std::int64_t length = 0,
                     std::int64_t modified = 0) {
    LibrarySummary made;
    made.url = url(name);
    made.title = title;
    made.created = created;
    made.length = length;
    made.status = EpisodeStatus(stage, release);
    made.modified = modified;
    return made;
  }
  void load(QList<LibrarySummary> rows) { library.publish(Corvane::Library::State::loaded, std::move(rows)); }
};

TEST_F(Home, GreetsByTheHourOfTheDay) {
  const auto home = model();
  struct Case {
    int hour, minute;
    QString greeting;
  };
  const Case cases[] = {{11, 59, u"Good morning"_s},   {12, 0, u"Good afternoon"_s}, {17, 59, u"Good afternoon"_s},
                        {18, 0, u"Good evening"_s},    {4, 59, u"Good evening"_s},   {5, 0, u"Good morning"_s},
                        {0, 0, u"Good evening"_s},     {23, 59, u"Good evening"_s}};
  for (const auto& c : cases) {
    now = january + c.hour * 3600 + c.minute * 60;
    EXPECT_EQ(home->greeting(), c.greeting) << c.hour << ":" << c.minute;
  }
  // In another zone the hour is that zone's: 10:00 UTC is 23:00 in Auckland.
  UErrorCode status = U_ZERO_ERROR;
  ucal_setDefaultTimeZone(u"Pacific/Auckland", &status);
  now = january + 10 * 3600;
  EXPECT_EQ(home->greeting(), u"Good evening"_s);
  ucal_setDefaultTimeZone(u"UTC", &status);
}

TEST_F(Home, NumbersTheHomeListNewestFirst) {
  const auto home = model();
  EXPECT_EQ(home->number(row("x", {}, 0)), 0);
  QList<LibrarySummary> rows;
  for (int i = 5; i >= 1; --i) rows << row("e" + std::to_string(i), {}, i * 100);
  load(rows);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(home->number(rows[i]), 5 - i);
  EXPECT_EQ(home->number(row("elsewhere", {}, 0)), 5);
  EXPECT_EQ(home->recent(), rows.mid(0, 3));
  EXPECT_EQ(home->episode(url("e2")), rows[3]);
  EXPECT_EQ(home->episode(url("elsewhere")), std::nullopt);
}

TEST_F(Home, TheCurrentEpisodeAndTheCountsOfTheMonth) {
  const auto home = model();
  EXPECT_EQ(home->current(), std::nullopt);
  EXPECT_EQ(home->monthStart(), january);
  load({row("out", u"Out"_s, 500, Stage::publishing, friday - 10, 10 * HomeTesting::second, january + 5),
        row("soon", u"Soon"_s, 400, Stage::publishing, friday + 1, 0, january + 5),
        row("old", u"Old"_s, 300, Stage::out, january - 1, 20 * HomeTesting::second, january - 1),
        row("done", u"Done"_s, 200, Stage::editing, std::nullopt, 30 * HomeTesting::second, january)});
  // One second before its release "soon" is the current one and not out.
  EXPECT_EQ(home->current()->title, u"Soon"_s);
  EXPECT_EQ(home->out().all, 2);
  EXPECT_EQ(home->out().thisMonth, 1);
  EXPECT_EQ(home->editedThisMonth().episodes, 2);
  EXPECT_EQ(home->editedThisMonth().frames, 40 * HomeTesting::second);
  // From its release on it is out, this month too.
  now = friday + 1;
  EXPECT_EQ(home->out().all, 3);
  EXPECT_EQ(home->out().thisMonth, 2);
  EXPECT_EQ(home->current()->title, u"Done"_s);
  // With every episode out the first one is current.
  load({row("out", u"Out"_s, 500, Stage::publishing, friday - 10)});
  EXPECT_EQ(home->current()->title, u"Out"_s);
  // The month begins in the user's zone: Auckland's January began thirteen hours before UTC's.
  UErrorCode status = U_ZERO_ERROR;
  ucal_setDefaultTimeZone(u"Pacific/Auckland", &status);
  EXPECT_EQ(home->monthStart(), january - 13 * 3600);
  ucal_setDefaultTimeZone(u"UTC", &status);
}

TEST_F(Home, TheHomeListIsTheCurrentShows) {
  const auto home = model();
  setup.add(u"Night Shift"_s, StudioSetup::People::solo);
  const QString nightShift = setup.show()->id;
  setup.claim(u"a.corvane"_s);
  setup.claim(u"b.corvane"_s);
  setup.add(u"Other"_s, StudioSetup::People::solo);
  setup.claim(u"c.corvane"_s);
  setup.switchTo(nightShift);
  load({row("c", u"C"_s, 300), row("b", u"B"_s, 200), row("a", u"A"_s, 100)});
  EXPECT_EQ(home->episodes().size(), 2);
  EXPECT_EQ(home->number(home->episodes()[0]), 2);
  // A second show with no episodes: the library is ready, the home list empty.
  setup.add(u"Morning"_s, StudioSetup::People::solo);
  EXPECT_EQ(home->state().page, HomeData::Page::ready);
  EXPECT_TRUE(home->recent().isEmpty());
  EXPECT_TRUE(home->archivePlaces().empty());
  EXPECT_EQ(home->current(), std::nullopt);
  // Its cover look follows the show's brand for an episode without one.
  EXPECT_EQ(home->cover(row("c", {}, 0)), (VezuveVor::CoverLook{"midnight", "Inter", std::nullopt}));
}

TEST_F(Home, TheArchiveFiltersTitlesAndTheSearchWaitsForThreeCharacters) {
  const auto home = model();
  load({row("a", u"Café society"_s, 300), row("b", u"Abbey road"_s, 200), row("c", u"Line\nbreak"_s, 100)});
  QSignalSpy said(home.get(), &HomeData::saidChanged);
  struct Case {
    QString query;
    QStringList titles;
  };
  const Case cases[] = {{u"  ab  "_s, {u"Abbey road"_s}},
                        {u"   "_s, {u"Café society"_s, u"Abbey road"_s, u"Line\nbreak"_s}},
                        {u"CAFE"_s, {u"Café society"_s}},
                        {u"\tcafé soc "_s, {u"Café society"_s}},
                        {u"e\nb"_s, {u"Line\nbreak"_s}},
                        {u"zebra"_s, {}}};
  for (const auto& c : cases) {
    home->setQuery(c.query);
    QStringList titles;
    for (const qsizetype place : home->archivePlaces()) titles << home->episodes()[place].title;
    EXPECT_EQ(titles, c.titles) << c.query.toStdString();
  }
  // A query of two letters starts no search; one of three waits 150 ms.
  waits.pass();
  home->setQuery(u" ab "_s);
  EXPECT_TRUE(waits.waiting.empty());
  home->setQuery(u"abb"_s);
  ASSERT_EQ(waits.waiting.size(), 1u);
  EXPECT_EQ(waits.waiting[0].length, std::chrono::milliseconds(150));
}

TEST_F(Home, ANewerQueryCancelsTheSearchBeforeItAndOnlyTheLastIsApplied) {
  write("a", HomeTesting::episode("A", 200, 60), HomeTesting::spoken(HomeTesting::split("the night shift begins")), 100);
  write("b", HomeTesting::episode("B", 100, 60), HomeTesting::spoken(HomeTesting::split("a night to remember")), 100);
  finished(library.refresh());
  const auto home = model();
  QSignalSpy said(home.get(), &HomeData::saidChanged);
  home->setQuery(u"nig"_s);
  home->setQuery(u"nigh"_s);  // within the 150 ms
  home->setQuery(u"night"_s);
  ASSERT_EQ(waits.waiting.size(), 3u);
  waits.pass();
  ASSERT_TRUE(until([&] { return said.count() > 0; }));
  until([] { return false; }, 100);
  EXPECT_EQ(said.count(), 1);
  ASSERT_EQ(home->said().size(), 2u);
  EXPECT_EQ(home->said()[0].url, url("a"));
  EXPECT_EQ(home->said()[0].quote, u"the night shift begins"_s);
  EXPECT_EQ(home->said()[0].frame, HomeTesting::second);
  EXPECT_EQ(home->said()[1].url, url("b"));

  // Earlier hits stay until a newer search ends; a query gone short clears them at once.
  home->setQuery(u"remember"_s);
  EXPECT_EQ(home->said().size(), 2u);
  waits.pass();
  ASSERT_TRUE(until([&] { return home->said().size() == 1; }));
  home->setQuery(u"re"_s);
  EXPECT_TRUE(home->said().empty());

  // A model let go while its search runs is never written to.
  auto gone = model();
  gone->setQuery(u"night"_s);
  gone.reset();
  waits.pass();
  until([] { return false; }, 100);
}

TEST_F(Home, ReadsTheFactsOfTheFirstSixEpisodesFromTheirFolders) {
  setup.add(u"Night/Shift"_s, StudioSetup::People::solo);
  for (int i = 1; i <= 7; ++i) {
    const std::string name = "e" + std::to_string(i);
    write(name, HomeTesting::episode(name, 1000 - i, 60), {}, friday - 100);
    setup.claim(QString::fromStdString(name) + u".corvane"_s);
  }
  finished(library.refresh());
  const auto home = model();
  // The newest is episode 7, its folders named after the show and the number.
  const auto place = home->place(home->episodes()[0]);
  EXPECT_EQ(place.number, 7);
  EXPECT_EQ(place.movies, movies + u"/Night Shift/Episode 7"_s);
  EXPECT_EQ(place.host, root + u"/Exports/Night Shift/Episode 7"_s);
  EXPECT_EQ(place.sceneFile, u"Scene video (9x16).mp4"_s);
  HomeTesting::file((movies + u"/Night Shift/Episode 7/Cold open (9x16).mp4"_s).toStdString(), 10, friday - 50);
  // The seventh newest (episode 1) is not among the six looked at.
  HomeTesting::file((root + u"/Exports/Night Shift/Episode 1/episode.mp3"_s).toStdString(), 10, friday - 40);
  QSignalSpy changed(home.get(), &HomeData::factsChanged);
  finished(home->readFacts());
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(home->facts().items.size(), 1u);
  EXPECT_EQ(home->facts().items[0].number, 7);
  EXPECT_EQ(home->facts().clips, (HomeFacts::Clips{place.url, 7, 1}));
  // Read again unchanged: nobody hears of it.
  finished(home->readFacts());
  EXPECT_EQ(changed.count(), 1);
  // Facts given at the start are kept and nothing is read.
  const HomeFacts given{{}, HomeFacts::Clips{url("e7"), 7, 9}};
  const auto fixed = model(given);
  finished(fixed->readFacts());
  EXPECT_EQ(fixed->facts(), given);
}

TEST_F(Home, ANewEpisodeIsMadeOnceForADoublePress) {
  finished(library.refresh());
  const auto home = model();
  auto first = home->newEpisode();
  auto second = home->newEpisode();
  const auto made = finished(std::move(first));
  EXPECT_EQ(finished(std::move(second)), std::nullopt);
  ASSERT_TRUE(made);
  EXPECT_TRUE(fs::exists(fs::path(made->toLocalFile().toStdString()) / "episode.json"));
  EXPECT_EQ(library.rows().size(), 1);
  EXPECT_EQ(home->problem(), QString());
  // The next press makes the next one.
  EXPECT_TRUE(finished(home->newEpisode()));
  EXPECT_EQ(library.rows().size(), 2);
}

TEST_F(Home, TheLibrarysFailureShowsAndANewEpisodeSaysWhy) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(root.toStdString()).parent_path());
  std::ofstream(root.toStdString()) << "a file where the folder goes";
  finished(library.refresh());
  const auto home = model();
  EXPECT_EQ(home->state().page, HomeData::Page::failed);
  EXPECT_EQ(home->state().message, u"The Corvane folder in Music can't be opened."_s);
  EXPECT_EQ(finished(home->newEpisode()), std::nullopt);
  EXPECT_EQ(home->problem(), u"The Corvane folder in Music can't be opened."_s);
  // Once the folder is back, the page starts over.
  fs::remove(root.toStdString());
  finished(library.refresh());
  EXPECT_EQ(home->state().page, HomeData::Page::empty);
  EXPECT_TRUE(finished(home->newEpisode()));
  EXPECT_EQ(home->problem(), QString());
  EXPECT_EQ(home->state().page, HomeData::Page::ready);
}

TEST_F(Home, OpeningTheArchiveReadsWhatWasSaidAndASearchTypedMeanwhileWaitsForIt) {
  write("a", HomeTesting::episode("A", 200, 60), HomeTesting::spoken(HomeTesting::split("the night shift begins")), 100);
  write("b", HomeTesting::episode("B", 100, 60), HomeTesting::spoken(HomeTesting::split("a night to remember")), 100);
  finished(library.refresh());
  const auto home = model();
  QSignalSpy prepared(home.get(), &HomeData::indexPrepared);
  QSignalSpy finishedSearches(home.get(), &HomeData::searchFinished);
  home->setShowAll(true);
  // Typed before the packages are in: the search waits for them rather than reading them again.
  home->setQuery(u"remember"_s);
  waits.pass();
  ASSERT_TRUE(until([&] { return finishedSearches.count() == 1; }));
  EXPECT_EQ(prepared.count(), 1);
  ASSERT_EQ(home->said().size(), 1u);
  EXPECT_EQ(home->said()[0].url, url("b"));
  // Closing and opening the archive again reads nothing new; the next search finds both.
  home->setShowAll(false);
  home->setShowAll(true);
  ASSERT_TRUE(until([&] { return prepared.count() == 2; }));
  home->setQuery(u"night"_s);
  waits.pass();
  ASSERT_TRUE(until([&] { return finishedSearches.count() == 2; }));
  EXPECT_EQ(home->said().size(), 2u);
  // A model let go while it reads is never written to.
  auto gone = model();
  gone->setShowAll(true);
  gone.reset();
  until([] { return false; }, 100);
}

TEST_F(Home, TakesTheRoutersHandOffForTheWholeArchive) {
  const auto home = model();
  AppRouter router(Route::to(Route::Kind::home), nullptr, nullptr);
  home->take(router);
  EXPECT_FALSE(home->showAll());
  router.setWantsAllEpisodes(true);
  home->take(router);
  EXPECT_TRUE(home->showAll());
  EXPECT_FALSE(router.wantsAllEpisodes());
}

}  // namespace
