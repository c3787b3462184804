// The application's session over the sign-in state, and without one.
#include "AppRouter.hpp"
#include "FakeAuth.hpp"
#include "Session.hpp"
#include "ShowStore.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

class OneShow : public ShowStore {
 public:
  bool hasShows() const override { return true; }
};

}  // namespace

TEST(Session, WithoutSignInStateItStaysSignedOut) {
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
  EXPECT_EQ(router.place().kind, Route::Kind::home);
  QCoro::waitFor(session.signOut());
  EXPECT_FALSE(session.isSignedIn());
  EXPECT_EQ(router.place().kind, Route::Kind::welcome);
}
