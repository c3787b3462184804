// The plan model on a clock of the test's own: what the user sees of the plan, typing stored as
// one undo step per burst, points, new parts, the tidy store, the selection and the prompter's
// mode, and that nothing typed is lost when the episode refuses a plan or goes away. The length
// texts.
#include "PlanTesting.hpp"

#include "Desk.hpp"
#include "PlanFocus.hpp"
#include "PlanLength.hpp"

#include "Finished.hpp"

#include <QFile>
#include <QPointer>
#include <QQmlEngine>

using namespace Corvane;
using namespace Corvane::test;
using namespace Qt::StringLiterals;
using VezuveVor::EntityID;

namespace {

const QString planStep = u"Undo Plan Change"_s;

TEST_F(PlanFixture, ANewEpisodeTypesIntoItsPlaceholderAsOneStep) {
  open(fresh());
  make();
  ASSERT_EQ(plan->parts().size(), 1u);
  EXPECT_EQ(plan->parts()[0].id, plan->blank().id);
  EXPECT_EQ(plan->selected(), plan->blank().id);
  EXPECT_EQ(plan->recordable(), std::nullopt);
  EXPECT_EQ(plan->next(), std::nullopt);

  typeTitle("Cold", 200ms);
  EXPECT_TRUE(stored().empty()) << "still typing";
  EXPECT_EQ(plan->parts()[0].title, "Cold");
  clock.advance(600ms);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].id, plan->blank().id);
  EXPECT_EQ(stored()[0].title, "Cold");
  EXPECT_EQ(plan->draft(), std::nullopt);
  EXPECT_EQ(plan->recordable(), plan->blank().id);
  EXPECT_EQ(steps(), std::vector<QString>{planStep});

  // Keys a second apart are one step each.
  plan->rename("Cold o");
  clock.advance(1s);
  plan->rename("Cold op");
  clock.advance(1s);
  EXPECT_EQ(steps().size(), 3u);
  EXPECT_EQ(stored()[0].title, "Cold op");
}

TEST_F(PlanFixture, PointsAreAddedAndRemovedAtOnceAndTidiedWhenThePartIsLeft) {
  open(planned({part("p_one", "One", {point("o_a", "First")}), part("p_two", "Two")}));
  make();
  const EntityID added = plan->addPoint();
  EXPECT_EQ(plan->addPoint(), added) << "the empty last point is reused";
  ASSERT_EQ(stored()[0].points.size(), 2u) << "stored at once, not after the delay";
  EXPECT_EQ(stored()[0].points[1].id, added);
  EXPECT_EQ(added.value.substr(0, 2), "o_");
  EXPECT_EQ(added.value.size(), 14u);

  // A detail alone keeps a point; the delayed store keeps empty points.
  const EntityID noted = plan->addPoint();
  EXPECT_EQ(noted, added);
  plan->setDetail(added, "[2]");
  clock.advance(600ms);
  plan->addPoint();
  ASSERT_EQ(stored()[0].points.size(), 3u);
  plan->removePoint(plan->part().points[0].id);
  EXPECT_EQ(stored()[0].points.size(), 2u) << "removed at once";

  plan->select(EntityID{"p_two"});
  ASSERT_EQ(stored()[0].points.size(), 1u) << "the empty point went when the part was left";
  EXPECT_EQ(stored()[0].points[0].id, added);
  EXPECT_EQ(stored()[0].points[0].detail, "[2]");
  EXPECT_EQ(plan->selected(), EntityID{"p_two"});
}

TEST_F(PlanFixture, NewPartOnTheUntouchedPlaceholderStoresBothInOneStep) {
  open(fresh());
  make();
  const EntityID made = plan->newPart();
  ASSERT_EQ(stored().size(), 2u);
  EXPECT_EQ(stored()[0].id, plan->blank().id);
  EXPECT_EQ(stored()[1].id, made);
  EXPECT_EQ(made.value.substr(0, 2), "p_");
  EXPECT_EQ(plan->selected(), made);
  EXPECT_EQ(steps(), std::vector<QString>{planStep});
  EXPECT_EQ(plan->next(), std::nullopt) << "the new part is the last";
}

TEST_F(PlanFixture, StoringABlankPlaceholderStoresNothingButAnEmptyPointIsKept) {
  open(fresh());
  make();
  plan->commit(false);
  plan->commit(true);
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(steps().empty());
  plan->addPoint();
  ASSERT_EQ(stored().size(), 1u) << "a plain store keeps the placeholder with its empty point";
  EXPECT_EQ(stored()[0].points.size(), 1u);
}

TEST_F(PlanFixture, ReadingFollowsSelectionDraftsAndTakes) {
  auto start = planned({part("p_a", "A"), part("p_b", ""), part("p_c", "C")});
  // Scripts of 149 and 151 words read in two minutes.
  std::string words149, words151;
  for (int i = 0; i < 149; ++i) words149 += "word ";
  for (int i = 0; i < 151; ++i) words151 += "word\n";
  start.rundown.parts[0].script = words149;
  start.rundown.parts[1].script = words151;
  open(start);
  make(EntityID{"p_missing"});
  EXPECT_EQ(plan->selected(), EntityID{"p_a"}) << "an id not in the plan gives the first part";
  EXPECT_EQ(plan->readAloud(), 5'760'000);
  EXPECT_EQ(plan->readAloud(), (149 + 151) * PlanData::wordFrames);
  ASSERT_TRUE(plan->next());
  EXPECT_EQ(plan->next()->id, EntityID{"p_b"});
  plan->setSelected(EntityID{"p_elsewhere"});
  ASSERT_TRUE(plan->next());
  EXPECT_EQ(plan->next()->id, EntityID{"p_b"}) << "a selection not among the parts: the second part";
  plan->setSelected(EntityID{"p_c"});
  EXPECT_EQ(plan->next(), std::nullopt);

  // A draft shows in place of its part, and counts in the plan's length.
  plan->write("one two three");
  EXPECT_EQ(plan->parts()[2].script, "one two three");
  EXPECT_EQ(plan->readAloud(), (149 + 151 + 3) * PlanData::wordFrames);
  EXPECT_EQ(plan->recordable(), EntityID{"p_c"});
  clock.advance(600ms);

  // Takes count for their part only; the part's length is what was recorded, else its script.
  EXPECT_EQ(plan->recorded(plan->parts()[0]), 0);
  EXPECT_EQ(plan->length(plan->parts()[0]), 149 * PlanData::wordFrames);
  EXPECT_EQ(plan->length(plan->parts()[2]), 3 * PlanData::wordFrames);
}

// The outline's list model tells the views only what changed: a key redraws its part's row, a
// store of what was already shown redraws nothing, a selection its two rows, a part added or
// undone adds or removes one row; its rows are always the outline's.
TEST_F(PlanFixture, TheOutlineRowsChangeOnlyWhereThePlanDid) {
  open(planned({part("p_a", "A"), part("p_b", "B"), part("p_c", "C")}));
  make();
  PlanOutlineRows& rows = *plan->outlineRows();
  std::vector<std::string> told;
  const auto tell = [&](std::string what) { told.push_back(std::move(what)); };
  QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { tell("reset"); });
  QObject::connect(&rows, &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int last) { tell("in " + std::to_string(first) + "-" + std::to_string(last)); });
  QObject::connect(&rows, &QAbstractItemModel::rowsRemoved,
                   [&](const QModelIndex&, int first, int last) { tell("out " + std::to_string(first) + "-" + std::to_string(last)); });
  QObject::connect(&rows, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
    tell("row " + std::to_string(from.row()) + (to.row() != from.row() ? "-" + std::to_string(to.row()) : ""));
  });
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> told;
  };
  const Step steps[] = {
      {"a word of script gives the selected part a length", [&] { plan->write("one two three"); }, {"row 0"}},
      {"a talking point is not in the outline", [&] { plan->setPoint(plan->addPoint(), "Say it"); }, {}},
      {"the title", [&] { plan->rename("A2"); }, {"row 0"}},
      {"the store of what the row shows already", [&] { clock.advance(600ms); }, {}},
      {"another part selected", [&] { plan->select(EntityID{"p_c"}); }, {"row 0", "row 2"}},
      {"a new part, then selected", [&] { plan->newPart(); }, {"in 3-3", "row 2", "row 3"}},
      {"its undo", [&] { episode->undo(); }, {"out 3-3"}},
  };
  ASSERT_EQ(rows.rowCount(), 3);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    told.clear();
    step.act();
    EXPECT_EQ(told, step.told);
    EXPECT_EQ(rows.rows(), plan->outline());
    EXPECT_EQ(rows.data(rows.index(0), PlanOutlineRows::partRole), plan->outline().value(0));
  }
}

// The research model handed to QML stays the plan's: an engine that read it and went leaves it.
TEST_F(PlanFixture, TheResearchModelOutlivesTheViewsThatReadIt) {
  open(fresh());
  make();
  QPointer<QObject> research = plan->research();
  {
    QQmlEngine engine;
    engine.globalObject().setProperty(u"plan"_s, engine.newQObject(plan.get()));
    QQmlEngine::setObjectOwnership(plan.get(), QQmlEngine::CppOwnership);
    EXPECT_TRUE(engine.evaluate(u"plan.researchModel() !== null"_s).toBool());
    engine.collectGarbage();
  }
  EXPECT_TRUE(research) << "deleted with the engine";
}

TEST_F(PlanFixture, SelectingStoresTidilyAndSetsTheMode) {
  open(planned({part("p_points", "P", {point("o_1", "Say it")}), part("p_script", "S", {}, "A line.\nAnother."),
                part("p_none", "N")}));
  make();
  EXPECT_EQ(plan->mode(), PromptMode::points);
  plan->select(EntityID{"p_script"});
  EXPECT_EQ(plan->mode(), PromptMode::script);
  plan->select(EntityID{"p_none"});
  EXPECT_EQ(plan->mode(), PromptMode::script) << "a part with neither keeps the mode";
  plan->select(EntityID{"p_points"});
  EXPECT_EQ(plan->mode(), PromptMode::points);

  // Selecting the selected part, or a part not shown, stores nothing.
  plan->rename("P2");
  plan->select(EntityID{"p_points"});
  plan->select(EntityID{"p_nowhere"});
  EXPECT_TRUE(plan->draft());
  EXPECT_TRUE(steps().empty());
  plan->select(EntityID{"p_none"});
  EXPECT_EQ(stored()[0].title, "P2");
  EXPECT_EQ(steps().size(), 1u);

  // A script-only part is opened in script mode.
  plan.reset();
  make(EntityID{"p_script"});
  EXPECT_EQ(plan->mode(), PromptMode::script);
}

TEST_F(PlanFixture, TheBoardShownFirstFollowsResearchAndPlan) {
  auto start = fresh();
  start.research = VezuveVor::Research{};
  open(start);
  make();
  EXPECT_EQ(plan->tab(), PlanTab::research) << "researched, nothing planned";
  plan.reset();
  make(EntityID{"p_given"});
  EXPECT_EQ(plan->tab(), PlanTab::script) << "a part handed on";
  plan.reset();
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::setRundown({{part("p_x", "X")}}), Change::plan));
  make();
  EXPECT_EQ(plan->tab(), PlanTab::script) << "something planned";
}

TEST_F(PlanFixture, APlanTheEpisodeRefusesKeepsWhatWasTyped) {
  auto start = planned({part("p_a", "A")});
  start.language = "not a language";  // every plan the episode is given is refused
  open(start);
  make();
  plan->rename("Kept");
  clock.advance(600ms);
  ASSERT_TRUE(plan->draft());
  EXPECT_EQ(plan->part().title, "Kept");
  EXPECT_EQ(stored()[0].title, "A");
  const EntityID made = plan->newPart();
  EXPECT_NE(plan->selected(), made) << "only a stored part is selected";
  EXPECT_EQ(plan->selected(), EntityID{"p_a"});
  EXPECT_EQ(plan->part().title, "Kept");
}

TEST_F(PlanFixture, WhatWasTypedIsStoredWhenTheEpisodeClosesOrTheStudioQuits) {
  open(planned({part("p_a", "A")}));
  make();
  plan->rename("Closing");
  plan.reset();  // the episode screen goes within the delay
  EXPECT_EQ(stored()[0].title, "Closing");
  clock.advance(600ms);  // the wait of the model that went finds nothing

  Desk desk;
  make();
  plan->setDesk(&desk);
  plan->describe("Quitting");
  EXPECT_TRUE(desk.hasEndings());
  CorvaneTesting::finished(desk.finishForQuit());
  EXPECT_EQ(stored()[0].note, "Quitting");
  EXPECT_FALSE(plan->writing());

  // Stored, the document on the disk holds the part under the model's own id.
  QCoro::waitFor(OpenEpisode::allWritten());
  QFile file(dir.filePath(u"E.corvane/episode.json"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("\"Quitting\""));
}

TEST_F(PlanFixture, LeavingAFieldStoresWhatWasTypedAtOnce) {
  open(planned({part("p_a", "A", {point("o_1", "One")})}));
  make();
  PlanFocus focus;
  focus.setPlanObject(plan.get());
  focus.setField(u"title"_s);  // from none: nothing to store
  plan->rename("Typed");
  focus.setField(u"title"_s);  // the same field: no change
  EXPECT_TRUE(plan->draft());
  focus.setField(u"point:o_1"_s);
  EXPECT_EQ(plan->draft(), std::nullopt);
  EXPECT_EQ(stored()[0].title, "Typed");
  plan->addPoint();
  plan->setPoint(stored()[0].points[1].id, "");
  focus.release(u"detail:o_1"_s);  // not the field that has the keyboard
  EXPECT_EQ(focus.field(), u"point:o_1"_s);
  focus.release(u"point:o_1"_s);
  EXPECT_EQ(focus.field(), QString());
  EXPECT_EQ(stored()[0].points.size(), 2u) << "a plain store keeps the empty point";
  EXPECT_EQ(steps().size(), 2u);
}

TEST(PlanLength, Texts) {
  struct Case {
    std::int64_t frames;
    const char* about;
    const char* tag;
  };
  const Case cases[] = {
      {0, "Under a minute", "0:00"},
      {45 * 48'000, "Under a minute", "0:45"},
      {2'879'999, "Under a minute", "0:59"},
      {2'880'000, "About 1 min", "1 min"},
      {89 * 48'000, "About 1 min", "1 min"},
      {90 * 48'000, "About 2 min", "2 min"},
      {149 * 48'000, "About 2 min", "2 min"},
      {150 * 48'000, "About 3 min", "3 min"},
      {3600 * 48'000, "About 60 min", "60 min"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlanLength::about(c.frames), QString::fromUtf8(c.about)) << c.frames;
    EXPECT_EQ(PlanLength::tag(c.frames), QString::fromUtf8(c.tag)) << c.frames;
  }
}

}  // namespace
