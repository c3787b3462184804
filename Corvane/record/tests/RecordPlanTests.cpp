// The plan side of the record model: the parts row, the points, marks in a part, the part
// after a take, and ticking points while recording and between takes.
#include "RecordTesting.hpp"

#include "Change.hpp"

using namespace Corvane;
using namespace RecordTesting;
using namespace Qt::StringLiterals;
using VezuveVor::Mark;

namespace {

struct Plan : Studio {};

// A chip without a part has no id and is written "-", so a list of ids stays as long as the row of
// chips.
std::vector<std::string> ids(const std::vector<RecordData::PartChip>& chips) {
  std::vector<std::string> out;
  for (const auto& chip : chips) out.push_back(chip.id ? chip.id->value : "-");
  return out;
}

}  // namespace

TEST_F(Plan, ThePartAfterATakeWrapsRoundTheRundown) {
  // Takes exist for p_b and p_d, so only p_a and p_c are still open. After p_c the search passes
  // the recorded p_d and wraps to p_a.
  const auto document = withPlan({part("p_a"), part("p_b"), part("p_c"), part("p_d")}, {{"p_b", 10}, {"p_d", 10}});
  struct Case {
    std::optional<std::string> after;
    std::optional<std::string> next;
  };
  // With no part given, or one that is not in the rundown, the search begins at the first part.
  const Case cases[] = {
      {"p_a", "p_c"}, {"p_c", "p_a"}, {"p_d", "p_a"}, {std::nullopt, "p_a"}, {"p_gone", "p_a"},
  };
  for (const auto& c : cases) {
    const auto after = c.after ? std::optional<EntityID>(EntityID{*c.after}) : std::nullopt;
    EXPECT_EQ(RecordData::toRecord(document, after), std::optional<EntityID>(EntityID{*c.next})) << c.after.value_or("-");
  }
  const auto full = withPlan({part("p_a"), part("p_b")}, {{"p_a", 10}, {"p_b", 10}});
  // The two lookups end differently on a full rundown: toRecord gives nothing, so there is no part
  // to move on to, while firstUnrecorded still names a part to show.
  EXPECT_EQ(RecordData::toRecord(full, EntityID{"p_a"}), std::nullopt);
  EXPECT_EQ(RecordData::toRecord(withPlan({part("p_a")}), EntityID{"p_a"}), std::nullopt) << "only itself is left";
  EXPECT_EQ(RecordData::firstUnrecorded(full), EntityID{"p_b"}) << "fully recorded: the last part";
  EXPECT_EQ(RecordData::firstUnrecorded(withPlan({})), std::nullopt);
}

TEST_F(Plan, ChipsShowWhatIsRecordedInEachPart) {
  open(withPlan({part("p_a"), part("p_b"), part("p_c")}, {{"p_a", 48000}, {"p_b", 100}, {"p_b", 20}}));
  auto record = model();
  ASSERT_EQ(record->partID(), EntityID{"p_c"});
  const auto chips = record->partChips();
  EXPECT_EQ(ids(chips), (std::vector<std::string>{"p_a", "p_b", "p_c"}));
  // The two flags at the end are "done" and "chosen".
  EXPECT_EQ(chips[0], (RecordData::PartChip{EntityID{"p_a"}, 1, "", 48000, true, false}));
  // Both takes of p_b count towards its length: 100 + 20.
  EXPECT_EQ(chips[1].length, 120);
  EXPECT_EQ(chips[2], (RecordData::PartChip{EntityID{"p_c"}, 3, "", 0, false, true}));
  record->show(EntityID{"p_a"});
  // p_a keeps its 48000 frames; only the done flag gives way while the part is the chosen one.
  EXPECT_FALSE(record->partChips()[0].done) << "the chosen part is not done";
  EXPECT_EQ(record->partLength(), 48000);
}

TEST_F(Plan, AnEmptyRundownGivesOnePlaceholderChip) {
  open(withPlan({}));
  const auto record = model();
  EXPECT_EQ(record->partChips(), (std::vector<RecordData::PartChip>{{std::nullopt, 1, "", 0, false, true}}));
  EXPECT_EQ(record->part(), nullptr);
  EXPECT_TRUE(record->points().empty());
  EXPECT_EQ(record->currentPoint(), 0);
}

TEST_F(Plan, MarksCountWithinThePartsTakesAndThePendingOnes) {
  auto document = withPlan({part("p_a"), part("p_b")}, {{"p_a", 1000}, {"p_b", 1000}, {"p_a", 1000}});
  // Takes lie at 0-1000 (a), 1000-2000 (b) and 2000-3000 (a).
  document.marks = {{EntityID{"m_1"}, Mark::Kind::marker, 0},    {EntityID{"m_2"}, Mark::Kind::marker, 999},
                    {EntityID{"m_3"}, Mark::Kind::marker, 1000}, {EntityID{"m_4"}, Mark::Kind::retake, 2500},
                    {EntityID{"m_5"}, Mark::Kind::marker, 3000}};
  open(document);
  // Both parts have takes, so the model starts on the last one, p_b. The refused show() below
  // leaves it there.
  auto record = model(RecordData::State::recording());
  record->show(EntityID{"p_a"});
  ASSERT_EQ(record->partID(), EntityID{"p_b"}) << "no part is shown while recording";
  // Only m_3, at 1000, lies in p_b's take: m_2 at 999 is one frame before it.
  EXPECT_EQ(record->marks(Mark::Kind::marker), 1);
  record->drop(Mark::Kind::marker);
  EXPECT_EQ(record->marks(Mark::Kind::marker), 2) << "a mark of the running take counts at once";
  EXPECT_EQ(record->pendingMarks().back().at, record->takeStart() + record->elapsed());

  // A second model on the same episode, with no take running. The mark dropped above is held by
  // the first model until its take ends, so it doesn't show up here.
  auto between = model();
  between->show(EntityID{"p_a"});
  // p_a has two separate takes. Markers at 0 and 999 fall in the first, the retake at 2500 in the
  // second, and m_5 at 3000 lies just past its end.
  EXPECT_EQ(between->marks(Mark::Kind::marker), 2) << "start included, end excluded";
  EXPECT_EQ(between->marks(Mark::Kind::retake), 1);
  between->drop(Mark::Kind::marker);
  EXPECT_TRUE(between->pendingMarks().empty()) << "no take: no mark";
}

TEST_F(Plan, TicksWaitForTheTakeWhileRecordingAndAreOneStepOtherwise) {
  open(withPlan({part("p_a", {"First", "", "Second"})}));
  // The ids count the blank point as well, so "Second" is p_a_o2. It is at index 2 in the episode
  // but at index 1 in the model's points, which leave the blank out.
  const EntityID first{"p_a_o0"}, second{"p_a_o2"};
  // Two models share one episode here: this one keeps its ticks to itself while recording, the
  // later one writes them straight into the episode.
  auto recording = model(RecordData::State::recording());
  ASSERT_EQ(recording->points().size(), 2) << "blank points are left out";
  recording->tick(first);
  EXPECT_TRUE(recording->points()[0].said) << "shown said at once";
  EXPECT_EQ(recording->currentPoint(), 1);
  EXPECT_FALSE(episode->episode().rundown.parts[0].points[0].said) << "not in the episode before the take ends";
  EXPECT_FALSE(episode->canUndo());

  auto ready = model();
  ready->tick(second);
  EXPECT_TRUE(episode->episode().rundown.parts[0].points[2].said);
  EXPECT_EQ(episode->undoTitle(), u"Undo Plan Change"_s);
  ready->tick(second);
  EXPECT_EQ(episode->history().undoName(), Change::plan);
  // The undo name alone can't tell one plan step from two. A single undo that empties the history
  // can.
  episode->undo();
  EXPECT_FALSE(episode->canUndo()) << "ticking a said point again made no step";
}
