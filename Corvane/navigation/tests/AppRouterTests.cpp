/*
 * Tests how the router turns the route asked for into the place shown, given sign-in, shows and
 * running work. The fixture feeds it two fakes whose setters change a value and emit the matching
 * signal, and signal spies count what the router announces. Counts add up within a test until a
 * spy is cleared, so the order of steps matters to the numbers expected.
 */
#include "AppRouter.hpp"
#include "ShowStore.hpp"
#include "SignInState.hpp"

#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using Kind = Route::Kind;

namespace {

class FakeSession : public SignInState {
 public:
  bool signedIn = false;
  bool isSignedIn() const override { return signedIn; }
  // Emits even when the value stays the same, so a test can send a notification that changes
  // nothing.
  void set(bool value) {
    signedIn = value;
    Q_EMIT signedInChanged();
  }
};

class FakeShows : public ShowStore {
 public:
  bool shows = false;
  bool hasShows() const override { return shows; }
  void set(bool value) {
    shows = value;
    Q_EMIT showsChanged();
  }
};

class Router : public ::testing::Test {
 protected:
  FakeSession session;
  FakeShows shows;
  // Declared after the fakes and before the spies: it takes the fakes' addresses, and the spies
  // connect to it as they are built. It starts with the posting plan as its route, though the
  // place is the welcome until there is a sign-in and a show.
  AppRouter router{Route::to(Kind::postingPlan), &session, &shows};
  QSignalSpy place{&router, &AppRouter::placeChanged};
  QSignalSpy route{&router, &AppRouter::routeChanged};
  QSignalSpy palette{&router, &AppRouter::paletteOpenChanged};

  void signInWithShow() {
    session.set(true);
    shows.set(true);
    // Drops the change from welcome to the asked route, so tests count places from zero. The route
    // and palette spies are left alone.
    place.clear();
  }
};

const Route episodeEdit = Route::episode(u"/lib/A.corvane"_s, EpisodeStage::edit);

}  // namespace

TEST_F(Router, WelcomeUntilSignedInWithAShow) {
  EXPECT_EQ(router.place().kind, Kind::welcome);
  EXPECT_TRUE(router.isOnboarding());
  session.set(true);
  EXPECT_EQ(router.place().kind, Kind::welcome);
  EXPECT_EQ(place.count(), 0);
  shows.set(true);
  EXPECT_EQ(router.place().kind, Kind::postingPlan);
  EXPECT_FALSE(router.isOnboarding());
  EXPECT_EQ(place.count(), 1);
  // Signing out keeps the route asked for, and signing in again returns to it.
  session.set(false);
  EXPECT_EQ(router.place().kind, Kind::welcome);
  session.set(true);
  EXPECT_EQ(router.place().kind, Kind::postingPlan);
  // One change on first reaching the plan, one on signing out and one on returning make three.
  EXPECT_EQ(place.count(), 3);
  // A change of shows that leaves one is not a change of place.
  shows.set(true);
  EXPECT_EQ(place.count(), 3);
}

TEST_F(Router, SoundCheckIsOnboarding) {
  signInWithShow();
  router.go(Route::to(Kind::soundCheck));
  EXPECT_EQ(router.place().kind, Kind::soundCheck);
  EXPECT_TRUE(router.isOnboarding());
}

TEST_F(Router, GoingWhereItIsClosesThePaletteOnly) {
  signInWithShow();
  router.go(episodeEdit);
  route.clear();
  place.clear();
  router.setPaletteOpen(true);
  router.setPaletteOpen(true);
  // The second request to open finds the palette open already and is not announced.
  EXPECT_EQ(palette.count(), 1);
  router.setSheet(Sheet::exportSheet);
  // Same route again: the palette and the sheet close, but neither route nor place is announced.
  // The palette's count of two is one opening and one closing.
  router.go(episodeEdit);
  EXPECT_FALSE(router.isPaletteOpen());
  EXPECT_EQ(router.sheet(), Sheet::none);
  EXPECT_EQ(palette.count(), 2);
  EXPECT_EQ(route.count(), 0);
  EXPECT_EQ(place.count(), 0);
}

TEST_F(Router, HandOffsAcrossNavigation) {
  signInWithShow();
  QSignalSpy plan(&router, &AppRouter::wantsPlanTabChanged);
  router.setWantsPlanTab(PlanTab::script);
  router.setWantsPlanTab(PlanTab::script);
  router.setWantsEditAt(48'000);
  // The plan tab and edit position were set before this navigation and must outlive it, so the
  // page reached can pick them up.
  router.go(Route::to(Kind::home));
  EXPECT_EQ(router.wantsPlanTab(), PlanTab::script);
  EXPECT_EQ(router.wantsEditAt(), 48'000);
  EXPECT_EQ(plan.count(), 1);

  router.setWantsAllEpisodes(true);
  // Going home drops a request for all episodes made beforehand, even when home is already the
  // route. A caller has to go home first and set the request afterwards, as the last lines do.
  router.go(Route::to(Kind::home));
  EXPECT_FALSE(router.wantsAllEpisodes());
  router.go(Route::to(Kind::home));
  router.setWantsAllEpisodes(true);
  EXPECT_TRUE(router.wantsAllEpisodes());
}

TEST_F(Router, EpisodeRoutesByPackageAndStage) {
  const Route mix = Route::episode(u"/lib/A.corvane"_s, EpisodeStage::mix);
  EXPECT_FALSE(episodeEdit == mix);
  EXPECT_TRUE(episodeEdit == Route::episode(u"/lib/A.corvane"_s, EpisodeStage::edit));
  EXPECT_FALSE(episodeEdit == Route::episode(u"/lib/B.corvane"_s, EpisodeStage::edit));
  EXPECT_TRUE(Route::to(Kind::home) == Route::to(Kind::home));
  // Four routes go in and the repeated edit route collapses, leaving three. This needs equal
  // routes to hash alike.
  const QSet<Route> routes{episodeEdit, mix, Route::episode(u"/lib/A.corvane"_s, EpisodeStage::edit),
                           Route::to(Kind::home)};
  EXPECT_EQ(routes.size(), 3);

  signInWithShow();
  router.go(episodeEdit);
  route.clear();
  router.goToStage(EpisodeStage::mix);
  EXPECT_TRUE(router.route() == mix);
  EXPECT_EQ(route.count(), 1);
  // The place spy was not cleared with the route spy, so it counts both the move to the edit stage
  // and the one to mix.
  EXPECT_EQ(place.count(), 2);
  // Choosing a stage off an episode goes nowhere.
  router.go(Route::to(Kind::settings));
  router.goToStage(EpisodeStage::plan);
  EXPECT_EQ(router.route().kind, Kind::settings);
}

TEST_F(Router, ASessionEndedDuringWorkKeepsThePlaceUntilItEnds) {
  signInWithShow();
  router.go(Route::episode(u"/lib/A.corvane"_s, EpisodeStage::record));
  place.clear();
  router.setWorkRunning(true);
  // The sign-out arrives while work runs, so the place is held and its change is announced when
  // the work ends.
  session.set(false);
  EXPECT_EQ(router.place().kind, Kind::episode);
  EXPECT_EQ(place.count(), 0);
  router.setWorkRunning(false);
  EXPECT_EQ(router.place().kind, Kind::welcome);
  EXPECT_EQ(place.count(), 1);

  // Signed out before the work started: the welcome shows as usual.
  router.setWorkRunning(true);
  // Work keeps a place already reached but does not bring one back, so starting and ending it here
  // adds nothing to the count.
  EXPECT_EQ(router.place().kind, Kind::welcome);
  router.setWorkRunning(false);
  EXPECT_EQ(place.count(), 1);
}

TEST_F(Router, AskingForSignInOpensSettingsWithTheHandOff) {
  signInWithShow();
  router.setPaletteOpen(true);
  QSignalSpy wants(&router, &AppRouter::wantsSignInChanged);
  router.askSignIn();
  EXPECT_TRUE(router.wantsSignIn());
  EXPECT_EQ(router.place().kind, Kind::settings);
  EXPECT_FALSE(router.isPaletteOpen());
  router.setWantsSignIn(false);  // the settings page took it
  router.go(Route::to(Kind::home));
  // One change for asking and one for the hand-off being taken; going home adds none.
  EXPECT_EQ(wants.count(), 2);
}
