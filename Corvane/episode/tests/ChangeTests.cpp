// The names of undo steps: each case has its own undo and redo titles.
#include "Change.hpp"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using namespace Corvane;

TEST(Change, EveryCaseHasItsOwnPairOfTitles) {
  QSet<QString> titles;
  for (const Change change : allChanges()) {
    const QString undo = undoTitle(change);
    const QString redo = redoTitle(change);
    ASSERT_TRUE(undo.startsWith(u"Undo ")) << undo.toStdString();
    // "Undo " is five characters, so mid(5) keeps the bare name: "Undo Rename" gives "Rename", and
    // the redo title must be "Redo Rename".
    EXPECT_EQ(redo, QStringLiteral("Redo ") + undo.mid(5)) << caseName(change).toStdString();
    titles << undo << redo;
  }
  // The set drops duplicates, so two cases sharing a title would leave fewer than two entries per
  // case.
  EXPECT_EQ(titles.size(), 2 * changeCount);
}

TEST(Change, TitlesSayWhatTheUserDid) {
  struct Case {
    Change change;
    const char* name;
    const char* undo;
  };
  for (const auto& c :
       {Case{Change::rename, "rename", "Undo Rename"}, Case{Change::record, "record", "Undo Recording"},
        Case{Change::duck, "duck", "Undo Lower Under Voices"}, Case{Change::clips, "clips", "Undo Ranked Clips"},
        Case{Change::rerecord, "rerecord", "Undo Re-record"}, Case{Change::script, "script", "Undo Written Script"},
        Case{Change::scene, "scene", "Undo Scene Video"},
        Case{Change::transcribeAgain, "transcribeAgain", "Undo Transcribe Again"}}) {
    EXPECT_EQ(undoTitle(c.change), c.undo);
    EXPECT_EQ(caseName(c.change), c.name);
  }
  // Pins the end of the list, so a case appended after this one fails here; OpenEpisodeTests also
  // expects this name from its last change.
  EXPECT_EQ(allChanges().back(), Change::transcribeAgain);
}

}  // namespace
