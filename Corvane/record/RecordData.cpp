/*
 * Keeps the chosen part, prompt mode, take state and banner message in step with the open episode.
 * The setters store through change(), which signals only real differences, and those whose value
 * feeds the plan or the banner pass the news on with planChanged() or tellMessage(). The chosen
 * part is held as an id and looked up anew by part(), since it may still be waiting for its commit
 * outside the rundown. The banner text is derived by message(), and message_ remembers what was
 * last announced.
 */
#include "RecordData.hpp"

#include "RecordTexts.hpp"

#include "Desk.hpp"
#include "EpisodeNotice.hpp"
#include "OpenEpisode.hpp"

#include "VezuveVor/show/PartTakes.hpp"

namespace Corvane {

using VezuveVor::EditError;
using VezuveVor::EntityID;
using VezuveVor::Episode;
using VezuveVor::Part;

RecordData::RecordData(std::shared_ptr<OpenEpisode> episode, Desk* desk, Input input, State state, QObject* parent)
    : QObject(parent), state_(std::move(state)), episode_(std::move(episode)), input_(std::move(input)), desk_(desk) {
  // Reads the member, since the parameter was moved from. The part must be chosen before the mode,
  // which depends on it; all are set directly, so building the model signals no change.
  if (input_.sources) sources_ = input_.sources();
  partID_ = firstUnrecorded(document());
  const Part* chosen = part();
  mode_ = chosen && !chosen->hasPoints() && !chosen->scriptLines().empty() ? PromptMode::script : PromptMode::points;
  message_ = message();
  connect(episode_.get(), &OpenEpisode::historyChanged, this, &RecordData::planChanged);
  connect(episode_.get(), &OpenEpisode::noticeChanged, this, &RecordData::tellMessage);
  // Whether the two share one input follows the sources and the devices here.
  connect(this, &RecordData::sourcesChanged, this, &RecordData::sharedInputChanged);
  connect(this, &RecordData::devicesChanged, this, &RecordData::sharedInputChanged);
  connectViews();
}

// A take's dictation and the device watch end with the model (their loops hold them).
RecordData::~RecordData() {
  // Destroying a stop source does not request a stop, so both are asked explicitly.
  followStop_.request_stop();
  pluggingStop_.request_stop();
}

const Episode& RecordData::document() const { return episode_->episode(); }

// The rundown is asked first, so its copy wins once a commit has put the part there. The pointer
// leads into the document or a member and must not be kept across a change of either.
const Part* RecordData::part() const {
  if (!partID_) return nullptr;
  if (const Part* found = document().rundown.part(*partID_)) return found;
  if (pendingPart_ && pendingPart_->id == *partID_) return &*pendingPart_;
  if (committing_ && committing_->id == *partID_) return &*committing_;
  return nullptr;
}

std::optional<EntityID> RecordData::firstUnrecorded(const Episode& episode) {
  const auto& parts = episode.rundown.parts;
  if (parts.empty()) return std::nullopt;
  for (const auto& part : parts) {
    if (VezuveVor::takesIn(episode, part.id).empty()) return part.id;
  }
  return parts.back().id;
}

std::optional<QString> RecordData::message() const {
  if (warning_) return warning_;
  if (hearsNothing_ && !silenceDismissed_) return RecordTexts::hearsNothing;
  if (const auto notice = episode_->notice()) return Corvane::message(*notice);
  if (state_.kind == State::Kind::failed) return state_.failure;
  return std::nullopt;
}

// Tests the sources in the order of message(), so that one call takes away just the text on show.
// With a warning over a failed state, the first call clears the warning and uncovers the failure,
// the second returns the state to ready.
void RecordData::dismissMessage() {
  if (warning_) {
    setWarning(std::nullopt);
  } else if (hearsNothing_ && !silenceDismissed_) {
    // Only hides the text; hearsNothing_ itself stays true.
    setSilenceDismissed(true);
  } else if (!episode_->notice()) {
    if (state_.kind == State::Kind::failed) setState(State::ready());
  } else {
    episode_->setNotice(std::nullopt);
  }
}

QString RecordData::text(const EditError& error) {
  switch (error.kind) {
    case EditError::Kind::nothingChanged:
      return RecordTexts::nothingChanged;
    case EditError::Kind::missing:
      return RecordTexts::missing;
    case EditError::Kind::outOfRange:
      return RecordTexts::outOfRange;
    case EditError::Kind::trackKindChanged:
      return RecordTexts::trackKindChanged;
    case EditError::Kind::breaksRule:
      break;
  }
  return RecordTexts::breaksRule;
}

void RecordData::setNewName(const QString& name) { change(newName_, name, &RecordData::newNameChanged); }

void RecordData::setPrompter(bool shown) { change(prompter_, shown, &RecordData::prompterChanged); }

void RecordData::setMode(PromptMode mode) { change(mode_, mode, &RecordData::modeChanged); }

void RecordData::setState(State state) {
  // Compared before change() overwrites the old state: starting to recording tells the plan, ready
  // to starting does not.
  const bool recordingChanged = (state.kind == State::Kind::recording) != (state_.kind == State::Kind::recording);
  if (!change(state_, std::move(state), &RecordData::stateChanged)) return;
  if (recordingChanged) Q_EMIT planChanged();
  tellMessage();
}

void RecordData::setWarning(std::optional<QString> warning) {
  if (change(warning_, std::move(warning), &RecordData::warningChanged)) tellMessage();
}

void RecordData::setPartID(std::optional<EntityID> part) {
  if (change(partID_, std::move(part), &RecordData::partIDChanged)) Q_EMIT planChanged();
}

void RecordData::setElapsed(std::int64_t frames) {
  if (change(elapsed_, frames, &RecordData::elapsedChanged) && state_.kind == State::Kind::recording)
    Q_EMIT planChanged();
}

void RecordData::setHearsNothing(bool silent) {
  if (change(hearsNothing_, silent, &RecordData::hearsNothingChanged)) tellMessage();
}

void RecordData::setSilenceDismissed(bool dismissed) {
  if (silenceDismissed_ == dismissed) return;
  silenceDismissed_ = dismissed;
  tellMessage();
}

void RecordData::tellPending() {
  Q_EMIT pendingChanged();
  Q_EMIT planChanged();
}

void RecordData::tellMessage() {
  // Compared with the text last told, because a source may change while a higher one covers it: a
  // notice arriving under a warning signals nothing.
  auto now = message();
  if (now == message_) return;
  message_ = std::move(now);
  Q_EMIT messageChanged();
}

void RecordData::suitMode() {
  const Part* chosen = part();
  if (!chosen) return;
  if (chosen->isScriptOnly())
    setMode(PromptMode::script);
  else if (chosen->hasPoints())
    setMode(PromptMode::points);
}

}  // namespace Corvane

#include "moc_RecordData.cpp"
