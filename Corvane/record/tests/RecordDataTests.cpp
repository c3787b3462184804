// The record model itself: where a new model starts, the one message and its dismissal, the
// texts of refused changes, and notifications only on real changes.
#include "RecordTesting.hpp"
#include "RecordTexts.hpp"

#include "EpisodeNotice.hpp"

#include <QSignalSpy>

using namespace Corvane;
using namespace RecordTesting;
using namespace Qt::StringLiterals;
using Kind = RecordData::State::Kind;

namespace {

// GoogleTest uses the fixture's class name as the suite name, so this empty struct groups these
// tests under "Model" while Studio does the set-up.
struct Model : Studio {};

}  // namespace

TEST_F(Model, ANewModelStartsOnTheFirstPartStillToRecord) {
  struct Case {
    const char* name;
    Episode document;
    std::optional<std::string> part;
    PromptMode mode;
  };
  // A point holding only a blank counts as no point, so "script only" opens in script mode. With
  // no points and no script the mode stays on points. When each part has a take, the last part is
  // chosen rather than none.
  const Case cases[] = {
      {"points", withPlan({part("p_a", {"Hello"}, "Line one")}), "p_a", PromptMode::points},
      {"script only", withPlan({part("p_a", {" "}, "Line one\nLine two")}), "p_a", PromptMode::script},
      {"nothing written", withPlan({part("p_a")}), "p_a", PromptMode::points},
      {"no parts", withPlan({}), std::nullopt, PromptMode::points},
      {"after a recorded part", withPlan({part("p_a"), part("p_b", {}, "Read")}, {{"p_a", 48000}}), "p_b",
       PromptMode::script},
      {"all recorded", withPlan({part("p_a"), part("p_b")}, {{"p_a", 10}, {"p_b", 10}}), "p_b", PromptMode::points},
  };
  for (const auto& c : cases) {
    // Each row gets a Studio of its own, so the episode and machine of one case can't colour the
    // next.
    Fresh<Studio> studio;
    // The remembered list has to be in place before the model is made, because the model is
    // expected to start with exactly these sources.
    studio.machine->remembered = {{QUuid::createUuid(), std::nullopt, RecordSource::Device{"mic", 0, false}, "Mic"}};
    studio.open(c.document);
    const auto record = studio.model();
    EXPECT_EQ(record->partID(), c.part ? std::optional<EntityID>(EntityID{*c.part}) : std::nullopt) << c.name;
    EXPECT_EQ(record->mode(), c.mode) << c.name;
    EXPECT_EQ(record->state(), RecordData::State::ready());
    EXPECT_EQ(record->sources(), studio.machine->remembered) << "the remembered sources";
    EXPECT_EQ(record->voice(), VoiceHistory());
  }
}

TEST_F(Model, OneMessageAtATimeDismissedInOrder) {
  open(withPlan({}));
  // A failed state, a notice and a warning at once; the silent microphone is not told here.
  auto record = model(RecordData::State::failed(u"Failed"_s));
  EXPECT_EQ(record->message(), u"Failed"_s);
  episode->setNotice(EpisodeNotice::notSaved);
  EXPECT_EQ(record->message(), message(EpisodeNotice::notSaved)) << "the notice over the failure";

  // The spy is attached after the notice is set, so its count covers the dismissals alone: one for
  // the notice, one for the failure beneath it.
  QSignalSpy told(record.get(), &RecordData::messageChanged);
  // The first dismissal clears the notice in the episode and leaves the failed state standing.
  // Only the second takes the state back to ready.
  record->dismissMessage();
  EXPECT_EQ(episode->notice(), std::nullopt);
  EXPECT_EQ(record->message(), u"Failed"_s);
  record->dismissMessage();
  EXPECT_EQ(record->state(), RecordData::State::ready());
  EXPECT_EQ(record->message(), std::nullopt);
  EXPECT_EQ(told.count(), 2);
  record->dismissMessage();
  EXPECT_EQ(told.count(), 2) << "nothing left: nothing changes";
}

TEST_F(Model, RefusedChangesHaveTheirTexts) {
  using VezuveVor::EditError;
  // The last error carries a detail, "takes overlap", yet the expected text is the fixed
  // breaksRule one, so the detail doesn't reach the user.
  const std::pair<EditError, QString> cases[] = {
      {EditError::nothingChanged(), RecordTexts::nothingChanged},
      {EditError::missing(), RecordTexts::missing},
      {EditError::outOfRange(), RecordTexts::outOfRange},
      {EditError::trackKindChanged(), RecordTexts::trackKindChanged},
      {EditError::breaksRule("takes overlap"), RecordTexts::breaksRule},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(RecordData::text(error), text);
}

TEST_F(Model, SettingWhatIsHeldTellsNobody) {
  // The first part has a point, so the model opens on p_a in points mode. The four calls below
  // therefore hand back values it already holds, including the prompter being on.
  open(withPlan({part("p_a", {"Hi"}), part("p_b", {}, "Read this")}));
  auto record = model();
  QSignalSpy mode(record.get(), &RecordData::modeChanged);
  QSignalSpy prompter(record.get(), &RecordData::prompterChanged);
  QSignalSpy name(record.get(), &RecordData::newNameChanged);
  QSignalSpy part(record.get(), &RecordData::partIDChanged);
  record->setMode(PromptMode::points);
  record->setPrompter(true);
  record->setNewName(QString());
  record->show(EntityID{"p_a"});
  // Signal counts can't be negative, so a sum of zero proves that each of the four is zero.
  EXPECT_EQ(mode.count() + prompter.count() + name.count() + part.count(), 0);
  record->show(EntityID{"p_b"});
  EXPECT_EQ(part.count(), 1);
  EXPECT_EQ(mode.count(), 1) << "a script-only part shows its script";
  // Going back to a part with points switches the mode back too: the mode follows the part shown,
  // and the script mode of p_b doesn't stick.
  record->show(EntityID{"p_a"});
  EXPECT_EQ(record->mode(), PromptMode::points);
}
