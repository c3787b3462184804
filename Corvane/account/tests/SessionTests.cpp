// The application's session over the sign-in state, and without one; local use, kept across
// restarts, and the router's place rule over both.
#include "AppRouter.hpp"
#include "FakeAuth.hpp"
#include "HostedService.hpp"
#include "Session.hpp"
#include "ShowStore.hpp"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

// Fixes the show side of the place rule at true, so in the tests that use it only signing in,
// signing out or local use can move the router.
class OneShow : public ShowStore {
 public:
  bool hasShows() const override { return true; }
};

class Shows : public ShowStore {
 public:
  explicit Shows(bool any) : any(any) {}
  bool any;
  bool hasShows() const override { return any; }
};

// The user settings of one run, in a folder that outlives the run.
std::unique_ptr<QSettings> choicesIn(const QTemporaryDir& folder) {
  // A second call with the same folder opens the same file, which is how a test plays a restart.
  return std::make_unique<QSettings>(folder.filePath(u"Corvane.conf"_s), QSettings::IniFormat);
}

}  // namespace

TEST(Session, WithoutSignInStateItStaysSignedOut) {
  // The address handed in is not reported while signed out, and `signOut()` without a service
  // still has to finish, or `waitFor` would not return.
  Session session(nullptr, u"ana@example.com"_s);
  EXPECT_FALSE(session.isSignedIn());
  EXPECT_EQ(session.email(), std::nullopt);
  QCoro::waitFor(session.signOut());
  EXPECT_FALSE(session.isSignedIn());
}

TEST(Session, FollowsTheSignInStateOnEveryRead) {
  FakeAuth auth;
  Session session(&auth);
  QSignalSpy changes(&session, &SignInState::signedInChanged);
  EXPECT_FALSE(session.isSignedIn());
  auth.setSignedIn(true);  // a user without an address
  EXPECT_TRUE(session.isSignedIn());
  EXPECT_EQ(session.email(), std::nullopt);
  // Signed in before and after, yet the fake emits `stateChanged` on every `setSignedIn`, so the
  // new address is told as a second change and the count below is 2.
  auth.setSignedIn(true, u"ana@example.com"_s);
  EXPECT_EQ(session.email(), u"ana@example.com"_s);
  EXPECT_EQ(changes.count(), 2);
}

TEST(Session, SignOutAlwaysAsksTheServiceAndTheRouterShowsTheWelcome) {
  FakeAuth auth;
  Session session(&auth);
  QCoro::waitFor(session.signOut());  // already signed out: still asked once
  EXPECT_EQ(auth.operations(), QStringList{u"signOut"_s});

  OneShow shows;
  auth.setSignedIn(true, u"ana@example.com"_s);
  AppRouter router(Route::to(Route::Kind::home), &session, &shows);
  // The router was asked for home once. `place()` then follows the session, with no new request
  // before the welcome appears.
  EXPECT_EQ(router.place().kind, Route::Kind::home);
  QCoro::waitFor(session.signOut());
  EXPECT_FALSE(session.isSignedIn());
  EXPECT_EQ(router.place().kind, Route::Kind::welcome);
}

TEST(LocalUse, ThePlaceRuleReadsSignedInOrLocalUse) {
  enum class Way { signedIn, local, neither };
  struct Case {
    Way way;
    bool shows;
    bool checked;  // the sound check was done (home), or is the place asked for
    Route::Kind place;
  };
  // Three ways by two by two gives twelve rows. A way in plus a show yields the place asked for;
  // if either is lacking it is the welcome. So {local, true, false} asks for the sound check and
  // gets it, while {local, false, true} asks for home and gets the welcome.
  const std::vector<Case> cases = {
      {Way::signedIn, true, true, Route::Kind::home},      {Way::signedIn, true, false, Route::Kind::soundCheck},
      {Way::signedIn, false, true, Route::Kind::welcome},  {Way::signedIn, false, false, Route::Kind::welcome},
      {Way::local, true, true, Route::Kind::home},         {Way::local, true, false, Route::Kind::soundCheck},
      {Way::local, false, true, Route::Kind::welcome},     {Way::local, false, false, Route::Kind::welcome},
      {Way::neither, true, true, Route::Kind::welcome},    {Way::neither, true, false, Route::Kind::welcome},
      {Way::neither, false, true, Route::Kind::welcome},   {Way::neither, false, false, Route::Kind::welcome},
  };
  for (const auto& c : cases) {
    FakeAuth auth;
    Session session(&auth, nullptr, true);
    if (c.way == Way::signedIn) auth.setSignedIn(true, u"ana@example.com"_s);
    if (c.way == Way::local) session.useLocally();
    Shows shows(c.shows);
    AppRouter router(Route::to(c.checked ? Route::Kind::home : Route::Kind::soundCheck), &session, &shows);
    EXPECT_EQ(router.place().kind, c.place) << int(c.way) << c.shows << c.checked;
    EXPECT_EQ(router.isOnboarding(), c.place != Route::Kind::home);
    EXPECT_EQ(session.opensStudio(), c.way != Way::neither);
  }
}

TEST(LocalUse, TheChoiceIsToldAndSurvivesARestart) {
  QTemporaryDir folder;
  FakeAuth auth;
  {
    // The inner block ends the first run: the session goes before the settings it points to, and
    // the QSettings destructor writes pending changes before the file is opened again.
    auto choices = choicesIn(folder);
    Session session(&auth, choices.get(), true);
    EXPECT_FALSE(session.localUse());
    OneShow shows;
    AppRouter router(Route::to(Route::Kind::home), &session, &shows);
    QSignalSpy place(&router, &AppRouter::placeChanged);
    QSignalSpy told(&session, &SignInState::signedInChanged);
    session.useLocally();
    session.useLocally();  // chosen already: nothing more to tell
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(place.count(), 1);
    EXPECT_EQ(router.place().kind, Route::Kind::home);
    EXPECT_FALSE(session.isSignedIn()) << "local use is no account";
  }
  auto again = choicesIn(folder);
  Session restarted(&auth, again.get(), true);
  EXPECT_TRUE(restarted.localUse());

  // Anything but a kept true is no choice.
  again->setValue(Session::localUseKey, u"sure"_s);
  again->sync();
  // `QVariant::toBool()` turns the text "sure" into true, so a plain conversion of the stored
  // value would fail here.
  EXPECT_FALSE(Session(&auth, again.get(), true).localUse());
}

TEST(LocalUse, SigningOutReturnsToLocalUseWhenItWasChosen) {
  OneShow shows;
  for (const bool chosen : {true, false}) {
    FakeAuth auth;
    Session session(&auth, nullptr, true);
    // The choice comes before the sign-in, so it has to last through both the sign-in and the
    // sign-out. Chosen, the router stays on settings; not chosen, nothing keeps the studio open
    // and the place falls back to the welcome.
    if (chosen) session.useLocally();
    auth.setSignedIn(true, u"ana@example.com"_s);
    AppRouter router(Route::to(Route::Kind::settings), &session, &shows);
    EXPECT_EQ(router.place().kind, Route::Kind::settings);
    QCoro::waitFor(session.signOut());
    EXPECT_FALSE(session.isSignedIn());
    EXPECT_EQ(session.localUse(), chosen);
    EXPECT_EQ(router.place().kind, chosen ? Route::Kind::settings : Route::Kind::welcome) << chosen;
  }
}

TEST(LocalUse, ASignInAfterLocalUseKeepsThePlace) {
  FakeAuth auth;
  Session session(&auth, nullptr, true);
  session.useLocally();
  OneShow shows;
  AppRouter router(Route::to(Route::Kind::home), &session, &shows);
  QSignalSpy place(&router, &AppRouter::placeChanged);
  auth.setSignedIn(true, u"ana@example.com"_s);
  EXPECT_TRUE(session.isSignedIn());
  EXPECT_EQ(session.email(), u"ana@example.com"_s);
  EXPECT_EQ(place.count(), 0) << "the studio stays as it was";
}

TEST(HostedService, APlaceholderAddressNamesNoServiceUnlessTheHostTableNamesIt) {
  QTemporaryDir folder;
  const QString hosts = folder.filePath(u"hosts"_s);
  QFile table(hosts);
  ASSERT_TRUE(table.open(QIODevice::WriteOnly));
  table.write("127.0.0.1 localhost # k3v.tandry.invalid is no name here\n"
              "::1 localhost\n127.0.0.1\tDev.Tandry.Invalid other.example\n");
  table.close();
  // The `.invalid` ending is reserved and does not resolve publicly, so such a host counts only
  // when the table lists it. An ordinary host counts without being listed; empty or unparsable
  // text does not.
  const struct {
    const char* address;
    bool named;
  } cases[] = {
      {"https://k3v9qz2m8p4a.tandry.invalid", false},
      {"https://k3v.tandry.invalid", false},  // only in a comment
      {"https://dev.tandry.invalid:8443", true},
      {"https://dev.tandry.invalid.", true},
      {"https://invalid", false},
      {"https://api.corvane.app", true},
      {"https://127.0.0.1:4443", true},
      {"", false},
      {"not an address", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HostedService::named(QString::fromUtf8(c.address), hosts), c.named) << c.address;
  // A table that can't be opened lists nothing, so a name accepted above is refused here.
  EXPECT_FALSE(HostedService::named(u"https://dev.tandry.invalid"_s, folder.filePath(u"missing"_s)));
}
