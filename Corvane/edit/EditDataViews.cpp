// What the edit screen reads of the edit stage's model: which parts it shows, the edit bar and
// the transport row, their texts, and the calls its controls make.
#include "EditData.hpp"

#include "ClockText.hpp"
#include "EditTexts.hpp"
#include "OpenEpisode.hpp"

#include "VezuveVor/time/TimeMap.hpp"
#include "VezuveVor/timeline/Lanes.hpp"

#include <QCoroTask>
#include <algorithm>

namespace Corvane {

using namespace Qt::StringLiterals;
using VezuveVor::Track;

namespace {

// Both are in frames, the unit lengthText() takes: 48000 make one second, 4800 a tenth.
constexpr std::int64_t second = 48000;
constexpr std::int64_t tenth = 4800;

}  // namespace

// The cut part follows the length after a middle dot and a minus sign, and is left out when
// nothing is removed.
QString EditData::lengthText(std::int64_t length, std::int64_t removed) {
  if (removed < 1) return clockText(length);
  // A cut of a second or more gets the plain clock text; a shorter one needs the precise text to
  // be seen at all. The floor of a tenth keeps a tiny cut from reading as nothing: 1200 removed
  // frames are shown as 4800.
  const QString cut = removed >= second ? clockText(removed) : preciseClockText(std::max(removed, tenth));
  return clockText(length) + u" \u00B7 \u2212"_s + cut;
}

// Recording at the playhead needs audio, no selected words, an idle re-record model and at least
// one voice track. transport() passes the answer to the controls, and recordHere() asks again
// before it acts.
bool EditData::canRecordHere() const {
  if (!hasAudio()) return false;
  if (transcript_->selection()) return false;
  if (fix_->shown() != FixData::State::idle) return false;
  return std::any_of(current().tracks.begin(), current().tracks.end(),
                     [](const Track& track) { return track.kind == Track::Kind::voice; });
}

// While the job hears, or ended before every track was heard, its progress or its gate holds the
// page's place: one track's words are not the transcript.
bool EditData::showsPage() const { return transcript_->hasWords() && hasAudio() && !transcribe_->shown(); }

// Shares its test of the transcription model with showsPage(), but the other way round, so the two
// are never both true. Both are false without audio, or with audio that has no words and no
// transcription to show.
bool EditData::showsTranscribing() const { return hasAudio() && transcribe_->shown(); }

// No value means that the height is not fixed, which screen() passes on as -1.
std::optional<double> EditData::timelineHeight() const {
  // The page and the transcription views fix the height; without them the timeline takes the room.
  if (!showsPage() && !showsTranscribing()) return std::nullopt;
  // The height follows the lanes that the current tracks need, plus 16, and stops at 300: lanes of
  // 200 give 216, lanes of 290 give 300.
  const double lanes = VezuveVor::Lanes::height(VezuveVor::Lanes::layout(current().tracks));
  return std::min(lanes + 16, 300.0);
}

// Both views that fix the timeline's height need audio, so this limit applies just when the
// episode has none.
std::optional<double> EditData::timelineMost() const {
  if (timelineHeight() || hasAudio()) return std::nullopt;
  return 260.0;
}

// Optional values cannot stay empty in the map, so a missing height becomes -1 and a missing
// warning an empty text, with "warned" telling whether there is one. While a sound is being
// picked, the selection and the tools are both reported as not shown.
QVariantMap EditData::screen() const {
  const bool audio = hasAudio();
  const bool page = showsPage();
  const auto height = timelineHeight();
  const auto most = timelineMost();
  const auto warned = warning();
  return {{u"hasAudio"_s, audio},
          {u"page"_s, page},
          {u"transcribing"_s, showsTranscribing()},
          {u"selection"_s, transcript_->selection() && !picking_},
          {u"picking"_s, picking_.has_value()},
          {u"tools"_s, !picking_ && selectedClip().has_value()},
          {u"warning"_s, warned.value_or(QString())},
          {u"warned"_s, warned.has_value()},
          {u"fixShown"_s, fix_->shown() != FixData::State::idle},
          {u"timelineHeight"_s, height.value_or(-1)},
          {u"timelineMost"_s, most.value_or(-1)}};
}

// The texts for undoing cuts and for removing marked words exclude each other: an empty text means
// that the action is not offered.
QVariantMap EditData::bar() const {
  const Player* player = episode_->player();
  const std::int64_t removed = VezuveVor::TimeMap(current().cuts).removedFrames();
  const bool words = transcript_->hasWords();
  // The cuts are read only when there are words; otherwise both the waiting and the made cuts
  // count as none.
  const auto waiting = words ? transcript_->pendingCuts() : std::vector<VezuveVor::Cut>{};
  const auto made = words ? qsizetype(transcript_->appliedCuts().size()) : 0;
  QString undoCuts;
  // Undo is offered once nothing waits. With three made cuts and none waiting the text carries the
  // number 3; with one waiting it stays empty and "removeMarked" is filled instead.
  if (waiting.empty() && made > 0)
    undoCuts = made == 1 ? EditTexts::undoTheCut : EditTexts::undoTheCuts.arg(made);
  return {{u"length"_s, lengthText(player->length(), removed)},
          {u"lengthIcon"_s, removed < 1 ? u"sf:clock"_s : u"sf:scissors"_s},
          {u"lengthTone"_s, removed < 1 ? u"neutral"_s : u"accent"_s},
          {u"words"_s, words},
          {u"undoCuts"_s, undoCuts},
          {u"removeMarked"_s, waiting.empty() ? QString() : EditTexts::removeMarked},
          {u"cutsToggle"_s, transcript_->showCuts() ? EditTexts::hideCuts : EditTexts::showCuts},
          {u"bringing"_s, bringing_ > 0}};
}

// The position is left out, and clock() and playhead() give it instead, so a moving playhead does
// not by itself make this map differ in tellViews().
QVariantMap EditData::transport() const {
  const Player* player = episode_->player();
  const bool playing = player->isPlaying();
  return {{u"playing"_s, playing},
          {u"playIcon"_s, playing ? u"sf:pause.fill"_s : u"sf:play.fill"_s},
          {u"playLabel"_s, playing ? EditTexts::pause : EditTexts::play},
          {u"length"_s, u"/ "_s + clockText(player->length())},
          {u"recordHere"_s, canRecordHere()}};
}

// Nothing here depends on the model's state, so tellViews() does not compare these texts.
QVariantMap EditData::texts() {
  return {{u"hint"_s, EditTexts::keysHint},
          {u"hintShort"_s, EditTexts::keysHintShort},
          {u"hintShortest"_s, EditTexts::keysHintShortest},
          {u"recordHere"_s, EditTexts::recordHere},
          {u"zoomOut"_s, EditTexts::zoomOut},
          {u"zoomIn"_s, EditTexts::zoomIn},
          {u"bringingIn"_s, EditTexts::bringingIn},
          {u"mix"_s, EditTexts::mixTheSound},
          {u"emptyTitle"_s, EditTexts::nothingToEdit},
          {u"emptyDetail"_s, EditTexts::recordOrBring},
          {u"openStudio"_s, EditTexts::goToRecord},
          {u"importRecording"_s, EditTexts::importRecording},
          {u"soundFiles"_s, EditTexts::soundFiles}};
}

QString EditData::clock() const { return preciseClockText(episode_->player()->position()); }

qint64 EditData::playhead() const { return episode_->player()->position(); }

QObject* EditData::playerObject() const { return episode_->player(); }

// Calls

void EditData::recordHere() {
  // Checked again here because the state may have changed since the controls last read
  // transport().
  if (!canRecordHere()) return;
  // Without a target at the playhead nothing begins.
  if (auto target = fix_->hereTarget()) fix_->begin(std::move(*target));
}

// Does nothing while there is no canvas.
void EditData::zoomBy(double factor) {
  if (DriveCanvas* drive = canvas()) drive->zoom(factor);
}

void EditData::removeMarked() { transcript_->removeMarked(); }

void EditData::restoreMarked() { transcript_->restoreMarked(); }

void EditData::toggleShowCuts() {
  transcript_->setShowCuts(!transcript_->showCuts());
  // The selected words are let go on each toggle, whether the cuts are being shown or hidden.
  transcript_->select(std::nullopt);
}

namespace {

// Addresses that are not local files are skipped, so the result can be empty even when files were
// given; the callers then do nothing.
std::vector<std::filesystem::path> localFiles(const QList<QUrl>& files) {
  std::vector<std::filesystem::path> paths;
  for (const QUrl& file : files)
    if (file.isLocalFile()) paths.emplace_back(file.toLocalFile().toStdString());
  return paths;
}

}  // namespace

void EditData::importRecording(const QList<QUrl>& files) {
  auto paths = localFiles(files);
  if (paths.empty()) return;
  // The work goes on after this call returns. No track is named here, unlike in
  // bringAskedRecordings().
  QCoro::connect(bringRecordings(std::move(paths), std::nullopt), this, [] {});
}

// Remembers the track until the files are chosen, since the choice comes back in a separate call
// to bringAskedRecordings(). An empty name means no particular track.
void EditData::askRecordings(const QString& track) {
  recordingsFor_ = track.isEmpty() ? std::nullopt : std::optional(VezuveVor::EntityID{track.toStdString()});
  Q_EMIT recordingsAsked();
}

void EditData::bringAskedRecordings(const QList<QUrl>& files) {
  auto paths = localFiles(files);
  if (paths.empty()) return;
  QCoro::connect(bringRecordings(std::move(paths), recordingsFor_), this, [] {});
}

// Takes up the screen's desk and router and gets the sound ready before a handed time is sought.
// disappear() is its counterpart.
void EditData::appear(Desk* desk, AppRouter* router) {
  fix_->setDesk(desk);
  episode_->makeSound();
  router_ = router;
  // Dropping the earlier connection first keeps a second appear() from leaving two, which would
  // call showHandedTime() twice for each change.
  QObject::disconnect(handOff_);
  if (router) handOff_ = connect(router, &AppRouter::wantsEditAtChanged, this, &EditData::showHandedTime);
  // The router may have been given its time before the connection was made, so it is also read
  // once directly.
  showHandedTime();
  appeared_ = true;
  transcription_->begin();
}

void EditData::showHandedTime() {
  if (!router_) return;
  const auto frame = router_->wantsEditAt();
  if (!frame) return;
  // The time is cleared before the seek so that it is used once. Should clearing it signal a
  // change, the nested call finds no time and returns.
  router_->setWantsEditAt(std::nullopt);
  seek(*frame);
}

// Ends what belongs to the visible screen: listening to an offer, the router connection and any
// re-recording. A recording is stopped, while mere listening is cancelled.
void EditData::disappear(Desk* desk) {
  episode_->player()->stopAudition();
  setAuditioning(std::nullopt);
  QObject::disconnect(handOff_);
  router_.clear();
  appeared_ = false;
  // The stop is the re-record model's own task, so the take is placed after the screen is gone.
  if (fix_->state() == FixData::State::recording)
    QCoro::connect(fix_->stop(), fix_.get(), [] {});
  else if (fix_->state() == FixData::State::listening)
    fix_->cancel();
  if (desk) desk->clearEdit(this);
}

// Builds the maps afresh and compares them by value with the last ones, so calling it when nothing
// has changed emits nothing.
void EditData::tellViews() {
  bool changed = false;
  const auto store = [&changed](QVariantMap& last, QVariantMap now) {
    if (last == now) return;
    last = std::move(now);
    changed = true;
  };
  store(screenLast_, screen());
  store(barLast_, bar());
  store(transportLast_, transport());
  // One signal covers all three maps, and goes out after all of them are stored.
  if (changed) Q_EMIT viewsChanged();
  // Starting again from false keeps a change in the first group from also signalling the sounds.
  changed = false;
  store(pickerLast_, picker());
  store(toolsLast_, tools());
  if (changed) Q_EMIT soundsChanged();
}

}  // namespace Corvane
