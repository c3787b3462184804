/*
 * Drives the card that makes a show and checks its effects on the store and the router. Each test
 * sets a name, and perhaps a row, then continues or cancels. The card reaches the store through
 * the router it is given, so setRouter() comes before anything else.
 */
#include "AppRouter.hpp"
#include "ShowChoiceData.hpp"
#include "SignInState.hpp"
#include "StudioSetup.hpp"
#include "SignedIn.hpp"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

using CorvaneTesting::SignedIn;

class ShowChoice : public ::testing::Test {
 protected:
  ShowChoice() { card.setRouter(&router); }

  QTemporaryDir dir;
  StudioSetup setup{dir.path(), nullptr};
  SignedIn session;
  // The router takes the addresses of the session and the store, so both are declared before it.
  AppRouter router{Route::to(Route::Kind::welcome), &session, &setup};
  ShowChoiceData card;
};

}  // namespace

TEST_F(ShowChoice, ABlankNameMakesNothingAndSaysSoOnlyAfterContinue) {
  EXPECT_FALSE(card.canCancel());
  EXPECT_TRUE(card.nameError().isEmpty());
  // Blank is judged after trimming, so spaces, a newline or a tab count the same as no name.
  for (const QString& blank : {QString(), u"   "_s, u"\n\t"_s}) {
    card.setName(blank);
    card.next();
    EXPECT_EQ(card.nameError(), u"Name your show"_s);
    EXPECT_TRUE(setup.shows().isEmpty());
    EXPECT_EQ(router.route().kind, Route::Kind::welcome);
  }
  // After one refused Continue the error follows the typing: "x" clears it and an empty name
  // brings it back without another Continue.
  card.setName(u"x"_s);
  EXPECT_TRUE(card.nameError().isEmpty());
  card.setName(u""_s);
  EXPECT_EQ(card.nameError(), u"Name your show"_s);
}

TEST_F(ShowChoice, ContinueMakesTheShowAndGoesToTheSoundCheck) {
  card.setName(u"  Night Shift\n"_s);
  card.next();
  ASSERT_EQ(setup.shows().size(), 1);
  EXPECT_EQ(setup.show()->name, u"Night Shift"_s);
  // No row was chosen, so solo is the default.
  EXPECT_EQ(setup.show()->people, StudioSetup::People::solo);
  EXPECT_EQ(router.route().kind, Route::Kind::soundCheck);
  // Cancelling becomes possible once there is a show; before the first one it was not.
  EXPECT_TRUE(card.canCancel());

  // A second show of the same name, with guests: its own id, made current.
  ShowChoiceData again;
  again.setRouter(&router);
  // The choice is passed as a number, the same one that rows() gives under "people".
  again.choose(int(StudioSetup::People::guests));
  again.setName(u"Night Shift"_s);
  again.next();
  ASSERT_EQ(setup.shows().size(), 2);
  EXPECT_NE(setup.shows()[1].id, setup.shows()[0].id);
  EXPECT_EQ(setup.show()->id, setup.shows()[1].id);
  EXPECT_EQ(setup.show()->people, StudioSetup::People::guests);
}

TEST_F(ShowChoice, CancelGoesHomeMakingNothing) {
  setup.add(u"One"_s, StudioSetup::People::solo);
  // The whole list is kept for comparison, so a changed show would fail as well as an added one.
  const auto before = setup.shows();
  card.setName(u"Two"_s);
  card.cancel();
  EXPECT_EQ(router.route().kind, Route::Kind::home);
  EXPECT_EQ(setup.shows(), before);
}

TEST_F(ShowChoice, RowsInOrderWithOneTag) {
  const auto rows = ShowChoiceData::rows();
  ASSERT_EQ(rows.size(), 3);
  const QStringList titles{u"Just me"_s, u"Me and a co-host"_s, u"Me and guests"_s};
  const QStringList icons{u"sf:person"_s, u"sf:person.2"_s, u"sf:person.3"_s};
  for (int i = 0; i < 3; ++i) {
    const auto row = rows[i].toMap();
    EXPECT_EQ(row[u"people"_s].toInt(), i);
    EXPECT_EQ(row[u"title"_s].toString(), titles[i]);
    EXPECT_EQ(row[u"icon"_s].toString(), icons[i]);
    // Only row 0 carries a tag, so the expected emptiness is false for 0 and true for 1 and 2.
    EXPECT_EQ(row[u"tag"_s].toString().isEmpty(), i != 0);
  }
  EXPECT_EQ(rows[0].toMap()[u"tag"_s].toString(), u"Most podcasters start here"_s);
}
