/*
 * Turns what a person does on the edit stage into edits of one open episode, and brings the result
 * back to the canvas and the views. A finished change goes through `commit` into the episode's
 * history, whose `historyChanged` then redraws the canvas. A gesture still being dragged goes
 * through `timelinePreview`, which hands an edited copy to the episode's preview and leaves the
 * history alone until `timelineCommit` or `timelineCancel` ends it. The transcript and recording
 * models call back through hooks. Selection, content and warnings are worked out again at each
 * read, so undo and redo need no upkeep here.
 */
#include "EditData.hpp"

#include "EditTexts.hpp"
#include "EpisodeTexts.hpp"
#include "OpenEpisode.hpp"
#include "TranscriptionJobs.hpp"

#include "VezuveVor/time/TimeMap.hpp"
#include "VezuveVor/timeline/Gesture.hpp"

#include <QQmlEngine>
#include <algorithm>

namespace Corvane {

using VezuveVor::Episode;
using VezuveVor::TimeMap;
using VezuveVor::Track;

// Members are initialised in declaration order, so `episode_` must stay declared before the models
// built from it, and `transcription_` before `transcribe_`. The parameter `episode` is empty once
// it is moved from; the later lines use `episode_`.
EditData::EditData(std::shared_ptr<OpenEpisode> episode, SoundLibrary* library, EditImport import, FixData::Input fix,
                   QObject* parent)
    : QObject(parent),
      episode_(std::move(episode)),
      library_(library),
      import_(std::move(import)),
      transcript_(std::make_unique<TranscriptData>(episode_)),
      transcription_(TranscriptionJobs::studio().of(episode_)),
      transcribe_(std::make_unique<TranscribeData>(transcription_)),
      fix_(std::make_unique<FixData>(episode_, std::move(fix))) {
  // What the screen's views read of it stays this model's (and the episode's player the episode's).
  for (QObject* held : std::initializer_list<QObject*>{&timeline_, transcript_.get(), transcribe_.get(), fix_.get(),
                                                       episode_->player()})
    QQmlEngine::setObjectOwnership(held, QQmlEngine::CppOwnership);
  const Hooks made = hooks();
  fix_->setCommit(made.commit);
  fix_->setWarn(made.warn);
  transcript_->setCommit(made.commit);
  transcript_->setAddSound(made.addSound);
  transcript_->setSeek(made.seek);
  transcript_->setReRecord(made.reRecord);
  // Every apply, undo and redo: the canvas draws the episode as it now stands.
  connect(episode_.get(), &OpenEpisode::historyChanged, this, &EditData::redraw);
  connect(episode_->player(), &Player::isPlayingChanged, this, &EditData::timelinePlayingChanged);
  // The new take is held by `fix_`, not by the episode, so a change in it needs a redraw of its
  // own.
  connect(fix_.get(), &FixData::newTakeChanged, this, &EditData::redraw);
  // Everything the screen shows follows from these.
  const Player* player = episode_->player();
  // A braced list like this compiles only while its signals have the same pointer type; a signal
  // with other arguments needs a separate connect.
  for (const auto& changed : {&Player::isPlayingChanged, &Player::lengthChanged, &Player::problemChanged,
                              &Player::missingChanged, &Player::isAuditioningChanged})
    connect(player, changed, this, &EditData::tellViews);
  for (const auto& changed : {&OpenEpisode::historyChanged, &OpenEpisode::noticeChanged,
                              &OpenEpisode::transcriptsChanged})
    connect(episode_.get(), changed, this, &EditData::tellViews);
  for (const auto& changed : {&TranscriptData::pageChanged, &TranscriptData::showCutsChanged,
                              &TranscriptData::selectionChanged, &TranscriptData::marksChanged})
    connect(transcript_.get(), changed, this, &EditData::tellViews);
  connect(fix_.get(), &FixData::shownChanged, this, &EditData::tellViews);
  connect(transcribe_.get(), &TranscribeData::shownChanged, this, &EditData::tellViews);
  // Takes that come without words, words read at last, or takes heard on their own that ended
  // without words, while the screen shows.
  for (const auto& changed : {&OpenEpisode::historyChanged, &OpenEpisode::transcriptsChanged,
                              &OpenEpisode::transcriptsReadChanged, &OpenEpisode::hearingChanged})
    connect(episode_.get(), changed, this, [this] {
      if (appeared_) transcription_->begin();
    });
  for (const auto& changed : {&EditData::problemChanged, &EditData::playbackDismissedChanged, &EditData::bringingChanged,
                              &EditData::pickingChanged, &EditData::chosenClipChanged, &EditData::shelfChanged,
                              &EditData::auditioningChanged, &EditData::holdingLevelChanged, &EditData::tieChanged})
    connect(this, changed, this, &EditData::tellViews);
  // A model without a library is allowed; it then has no library state to follow.
  if (library_) connect(library_, &SoundLibrary::stateChanged, this, &EditData::tellViews);
  // No signal has come through these connections yet, so the first reading is asked for by hand.
  tellViews();
}

// Destroying a stop_source does not request a stop, so it has to be asked for here.
EditData::~EditData() { stop_.request_stop(); }

const Episode& EditData::current() const { return episode_->episode(); }

EditData::Hooks EditData::hooks() {
  // A hook can be copied and kept longer than this model. A plain `this` would then dangle, while
  // a QPointer turns null when its QObject is destroyed.
  const QPointer<EditData> self(this);
  Hooks hooks;
  hooks.commit = [self](const VezuveVor::Edit& edit, Change change) { return self && self->commit(edit, change); };
  hooks.addSound = [self](const VezuveVor::SpokenWord& word, const QString& quote) {
    if (self) self->addSound(word, quote);
  };
  // Unlike `timelineSeek`, this also has the timeline reveal the frame, and it passes the frame on
  // without clamping it.
  hooks.seek = [self](std::int64_t frame) {
    if (!self) return;
    self->episode_->player()->seek(frame);
    self->timeline_.revealPlayhead(frame);
  };
  hooks.reRecord = [self](const VezuveVor::Cut& cut, const QString& quote, const VezuveVor::SpokenWord& word) {
    if (self) self->reRecord(cut, quote, word);
  };
  hooks.warn = [self](const QString& message) {
    if (self) self->setProblem(message);
  };
  return hooks;
}

void EditData::reRecord(const VezuveVor::Cut& cut, const QString& quote, const VezuveVor::SpokenWord& word) {
  const Episode& episode = current();
  const VezuveVor::Take* take = episode.take(word.take);
  // The cut stays in raw time, while the last value is its start in edited time under the cuts the
  // episode has now. A word whose take is gone gives a target without a part.
  fix_->begin(FixData::Target{cut.end, cut, quote, word.track, take ? take->part : std::nullopt,
                               TimeMap(episode.cuts).edited(cut.start)});
}

// Selection

std::optional<TimelineSelection> EditData::selection() const {
  // `chosen_` is left alone when its take or clip has gone. Undoing the step that made a clip
  // reads as no selection, and a redo that brings the same id back makes it selected again, unless
  // another selection was set in between.
  if (!chosen_) return std::nullopt;
  if (const auto* item = chosen_->asItem()) {
    const bool there = item->kind == VezuveVor::Placement::Item::Kind::take ? current().take(item->id) != nullptr
                                                                             : current().clip(item->id) != nullptr;
    if (!there) return std::nullopt;
  }
  return chosen_;
}

// Both fields are stored before either signal goes out, so a listener sees them agree. Going from
// a clip to a take clears `chosenClip_` and sends both signals; going from one take to another
// sends just `selectionChanged`. The canvas is not redrawn here.
void EditData::setSelection(std::optional<TimelineSelection> selection) {
  std::optional<VezuveVor::EntityID> clip;
  if (selection)
    if (const auto* item = selection->asItem(); item && item->kind == VezuveVor::Placement::Item::Kind::clip)
      clip = item->id;
  // Compared before the move below, which leaves `selection` unusable for it.
  const bool changed = chosen_ != selection;
  chosen_ = std::move(selection);
  if (chosenClip_ != clip) {
    chosenClip_ = std::move(clip);
    Q_EMIT chosenClipChanged();
  }
  if (changed) Q_EMIT selectionChanged();
}

std::optional<VezuveVor::Clip> EditData::selectedClip() const {
  if (!chosenClip_) return std::nullopt;
  // The stored id can outlive its clip, so it is looked up each time. The caller gets a copy,
  // which stays valid when the episode changes.
  const VezuveVor::Clip* clip = current().clip(*chosenClip_);
  return clip ? std::optional(*clip) : std::nullopt;
}

std::optional<Track::Kind> EditData::selectedTrackKind() const {
  const auto clip = selectedClip();
  const Track* track = clip ? current().track(clip->track) : nullptr;
  return track ? std::optional(track->kind) : std::nullopt;
}

std::optional<QString> EditData::selectedName() const {
  const auto clip = selectedClip();
  const VezuveVor::Source* source = clip ? current().source(clip->source) : nullptr;
  if (!source) return std::nullopt;
  // A library source keeps a starter's raw id as its name. It is turned into a title, and an id
  // that matches no starter gets the general word for a sound.
  if (source->kind == VezuveVor::Source::Kind::library) {
    const auto starter = StarterSound::fromRawValue(source->name);
    return starter ? starter->title() : EditTexts::sound;
  }
  return QString::fromStdString(source->name);
}

std::optional<VezuveVor::ClipSpan> EditData::selectedSpan() const {
  const auto clip = selectedClip();
  return clip ? std::optional(VezuveVor::span(current(), *clip)) : std::nullopt;
}

// What is shown

bool EditData::hasAudio() const { return !current().takes.empty() || !current().clips.empty(); }

TimelineContent EditData::content() const {
  TimelineContent drawn = content(current(), episode_->package(), selection());
  // Added here because the static `content` knows just the episode it is given, not this model's
  // recording.
  drawn.newTake = fix_->newTake();
  return drawn;
}

TimelineContent EditData::content(const Episode& episode, const VezuveVor::EpisodePackage& package,
                                  std::optional<TimelineSelection> selection) {
  TimelineContent drawn;
  drawn.placements = VezuveVor::placements(episode);
  drawn.lanes = VezuveVor::Lanes::layout(episode.tracks);
  // One solo track silences the tracks without solo, and mute wins over solo. With A solo, B plain
  // and C both muted and solo, the silent flags are false, true, true.
  const bool anySolo = std::any_of(episode.tracks.begin(), episode.tracks.end(), [](const Track& t) { return t.solo; });
  drawn.tracks.reserve(episode.tracks.size());
  for (const Track& track : episode.tracks)
    drawn.tracks.push_back({track.id, track.kind, track.color, track.muted || (anySolo && !track.solo)});
  drawn.sources.reserve(episode.sources.size());
  for (const VezuveVor::Source& source : episode.sources) {
    // A source id that cannot stand in a file name has no peaks to read.
    drawn.sources[source.id] = {package.file(source.peaksFile()).value_or(std::filesystem::path()),
                                  source.kind == VezuveVor::Source::Kind::imported ? source.name : std::string()};
  }
  drawn.joins = TimeMap(episode.cuts).joinFrames();
  // The furthest end counts, not the last in the list: ends at 300 and 200 give 300. The new take
  // is added after this and does not lengthen the content.
  for (const VezuveVor::Placement& placement : drawn.placements)
    drawn.length = std::max(drawn.length, placement.end());
  drawn.selection = std::move(selection);
  return drawn;
}

// The order here must match `dismissWarning`, so that the message a person dismisses is the one
// being shown.
std::optional<QString> EditData::warning() const {
  if (problem_) return problem_;
  if (const auto notice = episode_->notice()) return message(*notice);
  // This hides both playback causes below, a player problem and missing files; problems and
  // notices above still show.
  if (playbackDismissed_) return std::nullopt;
  const Player* player = episode_->player();
  if (const auto problem = player->problem()) return message(*problem);
  if (!player->missing().empty()) return EpisodeTexts::missingFiles;
  return std::nullopt;
}

int EditData::voiceNumber(const VezuveVor::EntityID& track) const {
  int number = 0;
  for (const Track& each : current().tracks) {
    // Tracks of other kinds take no number: with music, voice A and voice B in that order, B is 2.
    if (each.kind != Track::Kind::voice) continue;
    ++number;
    if (each.id == track) return number;
  }
  return 1;
}

VezuveVor::Anchor EditData::anchor(std::int64_t at) const {
  const std::int64_t time = std::max<std::int64_t>(at, 0);
  // Without takes there is no recording to pin to, so the clip is held by its time from the start.
  // With takes, the edited time is turned into raw time, which does not depend on the cuts.
  if (current().takes.empty()) return VezuveVor::Anchor::start(time);
  return VezuveVor::Anchor::raw(TimeMap(current().cuts).raw(time), 0);
}

std::int64_t EditData::voiceEnd() const {
  const TimeMap map(current().cuts);
  std::int64_t end = 0;
  // The takes need not be in order of their ends, so each end is turned into edited time and the
  // largest is kept.
  for (const VezuveVor::Take& take : current().takes) end = std::max(end, map.edited(take.start + take.to));
  return end;
}

// Changes

bool EditData::commit(const VezuveVor::Edit& edit, Change change) {
  const auto applied = episode_->apply(edit, change);
  if (applied) {
    // A change that succeeds also clears the message of an earlier refusal; the episode's notice
    // is left as it is.
    setProblem(std::nullopt);
    return true;
  }
  using Kind = VezuveVor::EditError::Kind;
  switch (applied.error().kind) {
    case Kind::missing:
      setProblem(EditTexts::missing);
      break;
    case Kind::outOfRange:
      setProblem(EditTexts::outOfRange);
      break;
    case Kind::trackKindChanged:
      setProblem(EditTexts::trackKindChanged);
      break;
    case Kind::breaksRule:
      setProblem(EditTexts::breaksRule);
      break;
    // This still answers false, but it leaves `problem_` untouched, so a message from an earlier
    // refusal stays.
    case Kind::nothingChanged:
      break;
  }
  // Each refusal comes through here. Without this, the edited copy given by `timelinePreview`
  // would stay as the preview after a drag that was refused.
  episode_->preview(std::nullopt);
  return false;
}

void EditData::redraw() {
  // Without a canvas nothing is drawn, and the content is not built either.
  if (TimelineView* view = timeline_.canvas()) view->show(content());
}

// One call clears one layer. With a problem and a notice both set, the first call clears the
// problem, `warning` then gives the notice, and a second call clears that.
void EditData::dismissWarning() {
  if (problem_) {
    setProblem(std::nullopt);
  } else if (episode_->notice()) {
    episode_->setNotice(std::nullopt);
  } else if (!playbackDismissed_) {
    playbackDismissed_ = true;
    Q_EMIT playbackDismissedChanged();
  }
}

// The timeline's calls

bool EditData::timelineIsPlaying() const { return episode_->player()->isPlaying(); }

void EditData::timelineSelect(std::optional<TimelineSelection> selection) {
  // Choosing something ends the picking of a sound; clearing the selection leaves it going.
  if (selection && picking_) setPicking(std::nullopt);
  setSelection(std::move(selection));
  // A selection is not part of the history, so no `historyChanged` comes for it. This must follow
  // `setSelection`, because the content reads the stored selection.
  redraw();
}

// There are three outcomes. A gesture that makes no edit drops the preview and gives the
// placements as they stand. An edit the episode refuses gives none and leaves the last preview in
// place. Otherwise the edited copy becomes the preview and its placements are returned.
std::optional<std::vector<VezuveVor::Placement>> EditData::timelinePreview(const VezuveVor::Gesture& gesture) {
  const auto edit = VezuveVor::edit(current(), gesture);
  if (!edit) {
    episode_->preview(std::nullopt);
    return VezuveVor::placements(current());
  }
  auto edited = current().applying(*edit);
  if (!edited) return std::nullopt;
  // Read before the next line moves the edited episode away.
  auto placements = VezuveVor::placements(*edited);
  episode_->preview(std::move(*edited));
  return placements;
}

void EditData::timelineCommit(const VezuveVor::Gesture& gesture) {
  // The edit is worked out again from the gesture and the episode, not taken from the preview, so
  // a commit does not depend on a preview having come first.
  const auto edit = VezuveVor::edit(current(), gesture);
  if (!edit) {
    episode_->preview(std::nullopt);
    return;
  }
  const Change change = std::visit(
      [](const auto& g) {
        using G = std::decay_t<decltype(g)>;
        // The last branch takes whatever is not a move or a trim, so a gesture type added later
        // would be recorded as a fade unless it gets a branch here.
        if constexpr (std::is_same_v<G, VezuveVor::Gesture::Move>) return Change::move;
        else if constexpr (std::is_same_v<G, VezuveVor::Gesture::TrimStart> ||
                           std::is_same_v<G, VezuveVor::Gesture::TrimEnd>)
          return Change::trim;
        else
          return Change::fade;
      },
      gesture.value);
  commit(*edit, change);
}

void EditData::timelineCancel() { episode_->preview(std::nullopt); }

bool EditData::timelineDrop(const std::vector<std::filesystem::path>& files, std::int64_t at,
                            const std::optional<VezuveVor::EntityID>& track) {
  const Track* onto = track ? current().track(*track) : nullptr;
  // Only a music track makes the files music. A drop on a voice track, on a sound track, on no
  // track or on an id not found counts as a sound.
  const Track::Kind kind = onto && onto->kind == Track::Kind::music ? Track::Kind::music : Track::Kind::sound;
  // `bring` takes its arguments by value, so it does not need the caller's list once it is
  // suspended. The true below means the drop was accepted, not that the files have been imported.
  QCoro::connect(bring(files, at, kind, std::nullopt), this, [] {});
  return true;
}

// A negative frame counts as the start: -40 seeks to 0.
void EditData::timelineSeek(std::int64_t frame) { episode_->player()->seek(std::max<std::int64_t>(frame, 0)); }

void EditData::timelineTogglePlay() {
  Player* player = episode_->player();
  if (player->isPlaying())
    player->pause();
  else
    player->play();
}

// Observed state: each tells only of a real change.

void EditData::setProblem(std::optional<QString> problem) {
  // An equal value stops here, so repeating the same refusal sends no second signal.
  if (problem_ == problem) return;
  problem_ = std::move(problem);
  Q_EMIT problemChanged();
}

void EditData::setPicking(std::optional<Track::Kind> kind) {
  if (picking_ == kind) return;
  picking_ = kind;
  Q_EMIT pickingChanged();
}

void EditData::setShelf(Shelf shelf) {
  if (shelf_ == shelf) return;
  shelf_ = shelf;
  Q_EMIT shelfChanged();
}

void EditData::setAuditioning(std::optional<QString> id) {
  if (auditioning_ == id) return;
  auditioning_ = std::move(id);
  Q_EMIT auditioningChanged();
}

void EditData::setTie(std::optional<Tie> tie) {
  if (tie_ == tie) return;
  tie_ = std::move(tie);
  Q_EMIT tieChanged();
}

void EditData::setHoldingLevel(std::optional<int> level) {
  if (holdingLevel_ == level) return;
  holdingLevel_ = level;
  Q_EMIT holdingLevelChanged();
}

// A count rather than a flag, so imports that overlap do not end each other's: adding 2 and then 1
// gives 3, and it returns to 0 once both amounts are taken off again. Callers must take off
// exactly what they added, as nothing here keeps the count from going below 0.
void EditData::addBringing(int delta) {
  if (delta == 0) return;
  bringing_ += delta;
  Q_EMIT bringingChanged();
}

}  // namespace Corvane

#include "moc_EditData.cpp"
