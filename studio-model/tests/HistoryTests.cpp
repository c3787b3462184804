/*
 * Follows an undo history from empty, through edits applied under a name and walked back and
 * forth, to its limit of 500 steps. The type of the name is the caller's choice, text in some
 * tests and numbers in others. A step kept from undoStep can be asked about later with holds.
 */
#include <string>

#include <gtest/gtest.h>

#include "EpisodeFixture.hpp"
#include "VezuveVor/document/History.hpp"

namespace history_tests {

using namespace VezuveVor;

TEST(History, StartsEmpty) {
  History<std::string> history(fixtureEpisode());
  EXPECT_FALSE(history.undoName() || history.redoName() || history.undoStep());
  EXPECT_FALSE(history.undo());
  EXPECT_FALSE(history.redo());
}

TEST(History, UndoAndRedoRestoreExactly) {
  History<std::string> history(fixtureEpisode());
  ASSERT_TRUE(history.apply(Edit::rename("One"), "rename"));
  ASSERT_TRUE(history.apply(Edit::cut(Cut{10, 20}), "cut"));
  const Episode after = history.episode();
  auto step = history.undoStep();
  ASSERT_TRUE(step);
  EXPECT_TRUE(history.holds(*step));

  ASSERT_TRUE(history.undo());
  EXPECT_EQ(history.undoName(), "rename");
  EXPECT_EQ(history.redoName(), "cut");
  EXPECT_FALSE(history.holds(*step));
  EXPECT_EQ(history.episode().title, "One");
  EXPECT_TRUE(history.episode().cuts.size() == 1);

  ASSERT_TRUE(history.redo());
  EXPECT_EQ(history.episode(), after);
  // Redo brings back the same step and not a new one, so the copy taken earlier is held again.
  EXPECT_EQ(history.undoStep(), step);
  EXPECT_TRUE(history.holds(*step));

  ASSERT_TRUE(history.undo());
  ASSERT_TRUE(history.undo());
  EXPECT_EQ(history.episode(), fixtureEpisode());
}

TEST(History, ANewChangeClearsRedoButAFailedOneKeepsIt) {
  History<int> history(fixtureEpisode());
  ASSERT_TRUE(history.apply(Edit::rename("One"), 1));
  ASSERT_TRUE(history.undo());
  // Fixture is the title already there, so this edit fails and the redo name survives.
  EXPECT_EQ(history.apply(Edit::rename("Fixture"), 2).error(), EditError::nothingChanged());
  EXPECT_EQ(history.redoName(), 1);
  ASSERT_TRUE(history.apply(Edit::rename("Two"), 3));
  EXPECT_FALSE(history.redoName());
  EXPECT_FALSE(history.redo());
}

TEST(History, KeepsAtMostFiveHundredSteps) {
  History<int> history(fixtureEpisode());
  ASSERT_TRUE(history.apply(Edit::rename("t0"), 0));
  auto first = *history.undoStep();
  // With t0 this makes 501 steps, so the oldest is dropped and 500 undos end at t0, not at the
  // fixture's title.
  for (int i = 1; i <= 500; ++i) ASSERT_TRUE(history.apply(Edit::rename("t" + std::to_string(i)), i));
  EXPECT_FALSE(history.holds(first));
  int undone = 0;
  while (history.undo()) ++undone;
  EXPECT_EQ(undone, 500);
  EXPECT_EQ(history.episode().title, "t0");
}

}  // namespace history_tests
