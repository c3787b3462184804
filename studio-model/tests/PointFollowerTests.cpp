/*
 * Checks how spoken words cover the points of a plan. The tests feed text through hear(), which
 * gives back the points newly covered by that call, and then look at points(), recent() or
 * covered(). The follower carries its heard words from one call to the next, so the order of the
 * calls within a test matters.
 */
#include <gtest/gtest.h>

#include "VezuveVor/words/PointFollower.hpp"
#include "Entities.hpp"

namespace point_follower_tests {

using namespace VezuveVor;
using namespace VezuveVor::handmade;

namespace {

// The whole text goes in as a single heard word, so the follower itself has to split it.
std::vector<EntityID> hear(PointFollower& follower, std::string text) {
  return follower.hear(std::vector<HeardWord>{{text, 0}});
}

}  // namespace

// Words shared with another point are dropped, which leaves o_1 with three of its six. All the
// telling words of o_2 are shared, so it keeps them all rather than ending up with none. A point
// made of common words alone has no words.
TEST(PointFollower, KeepsDistinctiveWordsOrFallsBackToAll) {
  std::vector<PointFollower::Given> points{
      {id("o_1"), "Mountain villages keep ancient cheese recipes"},
      {id("o_2"), "Cheese recipes and villages"},
      {id("o_3"), "The and is"},
  };
  PointFollower follower(points, {}, "en");
  EXPECT_EQ(follower.points()[0].words, (std::vector<std::string>{"mountain", "keep", "ancient"}));
  EXPECT_EQ(follower.points()[1].words, (std::vector<std::string>{"cheese", "recipes", "villages"}));
  EXPECT_TRUE(follower.points()[2].words.empty());
}

// Solar panels has four words and needs two: sunlight from the first call still counts when solar
// arrives in the second.
TEST(PointFollower, CoversAPointOnceHalfItsWordsAreHeard) {
  std::vector<PointFollower::Given> points{{id("o_1"), "Solar panels harvest sunlight"}, {id("o_2"), "Budget"}};
  PointFollower follower(points, {}, "en");
  EXPECT_EQ(hear(follower, "sunlight is"), std::vector<EntityID>{});
  EXPECT_EQ(hear(follower, "about the solar thing"), std::vector<EntityID>{id("o_1")});
  // A point with one telling word is covered by it, endings allowed.
  EXPECT_EQ(hear(follower, "our budgets"), std::vector<EntityID>{id("o_2")});
}

TEST(PointFollower, OnlyTheFirstTwoUncoveredPointsAreCandidates) {
  std::vector<PointFollower::Given> points{{id("o_1"), "alpha"}, {id("o_2"), "bravo"}, {id("o_3"), "charlie"}};
  PointFollower follower(points, {}, "en");
  EXPECT_EQ(hear(follower, "charlie"), std::vector<EntityID>{});
  EXPECT_EQ(hear(follower, "bravo"), std::vector<EntityID>{id("o_2")});
  // Now o_1 and o_3 are the candidates; charlie heard before o_2 was covered was dropped with it.
  EXPECT_EQ(hear(follower, "charlie"), std::vector<EntityID>{id("o_3")});
  EXPECT_EQ(follower.covered(), (std::unordered_set<EntityID>{id("o_2"), id("o_3")}));
}

TEST(PointFollower, ReportsTwoPointsCompletedInOneBatchInOrder) {
  std::vector<PointFollower::Given> points{{id("o_1"), "alpha"}, {id("o_2"), "bravo"}};
  PointFollower both(points, {}, "en");
  EXPECT_EQ(hear(both, "bravo alpha"), (std::vector<EntityID>{id("o_2"), id("o_1")}));
  // The second is reported only when enough of its words lie after the first's completion.
  std::vector<PointFollower::Given> four{{id("o_1"), "alpha charlie delta echo"}, {id("o_2"), "bravo"}};
  PointFollower one(four, {}, "en");
  // o_1 needs two of its four words. alpha came before bravo completed o_2 and was forgotten with
  // it, so charlie stands alone.
  EXPECT_EQ(hear(one, "alpha bravo charlie"), (std::vector<EntityID>{id("o_2")}));
  EXPECT_EQ(one.recent(), (std::vector<std::string>{"charlie"}));
}

// A point of two words needs both. The bravo heard before the tick no longer counts, so delta does
// not complete o_2 until bravo is said again.
TEST(PointFollower, AHandTickForgetsWhatWasHeardBefore) {
  std::vector<PointFollower::Given> points{{id("o_1"), "alpha"}, {id("o_2"), "bravo delta"}};
  PointFollower follower(points, {id("o_0")}, "en");
  EXPECT_EQ(hear(follower, "bravo"), std::vector<EntityID>{});
  follower.cover(id("o_1"));
  EXPECT_TRUE(follower.recent().empty());
  EXPECT_EQ(hear(follower, "delta"), std::vector<EntityID>{});
  EXPECT_EQ(hear(follower, "bravo"), std::vector<EntityID>{id("o_2")});
}

TEST(PointFollower, ForgetsTheOldestOfMoreThanSixHundredWords) {
  std::vector<PointFollower::Given> points{{id("o_1"), "alpha bravo"}};
  PointFollower follower(points, {}, "en");
  hear(follower, "alpha");
  std::string filler;
  // With alpha already heard these make 601 words, one over the limit, so alpha falls out and
  // bravo finds no partner.
  for (int i = 0; i < 600; ++i) filler += "zulu ";
  hear(follower, filler);
  EXPECT_EQ(follower.recent().size(), 600u);
  EXPECT_EQ(hear(follower, "bravo"), std::vector<EntityID>{});
}

}  // namespace point_follower_tests
