// The timeline's side of the edit stage's model: the playhead at a host time, the lane headers'
// tracks with mute, "Hear only" and recordings brought in, the add buttons' picker, and the
// desk's canvas and seek.
#include "EditData.hpp"

#include "EditTexts.hpp"
#include "OpenEpisode.hpp"
#include "Player.hpp"
#include "TimelineTexts.hpp"

#include <algorithm>

namespace Corvane {

using VezuveVor::EntityID;
using VezuveVor::Track;

double EditData::timelinePosition(std::uint64_t hostTime) const { return episode_->player()->positionAt(hostTime); }

// The revision is not read, so it has no effect on the map; only the track id decides the result.
QVariantMap EditData::trackHeader(const QString& track, int /*revision*/) const {
  const Track* found = current().track(EntityID{track.toStdString()});
  // An id that no longer names a track gives a map with the single key "exists", so a reader has
  // to test that key before it uses the others.
  if (!found) return {{QStringLiteral("exists"), false}};
  return {{QStringLiteral("exists"), true},
          {QStringLiteral("id"), track},
          {QStringLiteral("kind"), QString::fromUtf8(VezuveVor::toString(found->kind))},
          {QStringLiteral("name"), QString::fromStdString(found->name)},
          {QStringLiteral("voiceNumber"), voiceNumber(found->id)},
          {QStringLiteral("color"), found->color},
          {QStringLiteral("muted"), found->muted},
          {QStringLiteral("solo"), found->solo},
          // The voice track's menu brings recordings in, whatever the episode holds already.
          {QStringLiteral("addRecordings"),
           EditTexts::addRecordingsTo.arg(TimelineTexts::trackName(QString::fromStdString(found->name),
                                                                   voiceNumber(found->id)))},
          {QStringLiteral("addPerson"), EditTexts::addPersonsRecording}};
}

// An empty title means there is nothing to offer: the track is gone, isn't a voice track, can't be
// heard again now, or has no transcribed source. The last test uses the same list that
// transcribeTrackAgain sends, so a title that shows has at least one source behind it.
QString EditData::transcribeAgainTitle(const QString& track) const {
  const Track* found = current().track(EntityID{track.toStdString()});
  if (!found || found->kind != Track::Kind::voice || !transcription_->canHearAgain() || sourcesOf(found->id).isEmpty())
    return {};
  return EditTexts::transcribeTrackAgain.arg(
      TimelineTexts::trackName(QString::fromStdString(found->name), voiceNumber(found->id)));
}

// Sources come in the order of the episode's takes, each once, and only if a transcript exists.
// Takes from sources A, B, A with a transcript for A alone give just A.
QStringList EditData::sourcesOf(const EntityID& track) const {
  QStringList sources;
  const auto& transcripts = episode_->transcripts();
  for (const auto& take : current().takes) {
    const QString source = QString::fromStdString(take.source.value);
    if (take.track == track && transcripts.contains(take.source) && !sources.contains(source)) sources << source;
  }
  return sources;
}

void EditData::transcribeTrackAgain(const QString& track) {
  const QStringList sources = sourcesOf(EntityID{track.toStdString()});
  if (!sources.isEmpty()) transcription_->hearAgain(sources);
}

void EditData::toggleTrack(const QString& track, bool solo) {
  const Track* found = current().track(EntityID{track.toStdString()});
  if (!found) return;
  // The edit carries a whole track, so a copy is changed and the episode's own track stays as it
  // is until the commit. Mute and solo are separate flags: flipping one leaves the other alone.
  Track changed = *found;
  if (solo)
    changed.solo = !changed.solo;
  else
    changed.muted = !changed.muted;
  commit(VezuveVor::Edit::setTrack(std::move(changed)), Change::track);
}

void EditData::toggleMute(const QString& track) { toggleTrack(track, false); }
void EditData::toggleSolo(const QString& track) { toggleTrack(track, true); }

void EditData::openPickerFor(const QString& kind) {
  // A kind that doesn't parse opens nothing.
  if (const auto parsed = VezuveVor::trackKind(kind.toStdString())) openPicker(*parsed);
}

// Null while the timeline has no canvas, so callers must check.
DriveCanvas* EditData::canvas() const {
  TimelineView* view = timeline_.canvas();
  return view ? view->drive() : nullptr;
}

void EditData::seek(std::int64_t frame) {
  // A frame before the start seeks to 0, so -480 becomes 0.
  episode_->player()->seek(std::max<std::int64_t>(frame, 0));
  timeline_.revealPlayhead(frame);
}

}  // namespace Corvane
