// Finishing a take: the recorder stopped, the show's sting placed where a new part begins,
// what the take left pending added, everything applied as one "Recording" step, the recovery
// notes removed once the episode that holds the take is on the disk, and the take's sources heard
// on their own until their transcripts, once what was left of them at the stop is heard, are the
// episode's.
#include "RecordData.hpp"

#include "RecordTexts.hpp"

#include "AudioMessage.hpp"
#include "OpenEpisode.hpp"
#include "ShowMusic.hpp"

#include "StudioAudio/import/MediaImport.hpp"
#include "StudioAudio/recording/Recovery.hpp"
#include "VezuveVor/time/TimeMap.hpp"

#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace Corvane {

using VezuveVor::Edit;
using VezuveVor::EntityID;

namespace {

constexpr std::int64_t longestStingFade = 38400;  // 0.8 s
constexpr int underVoices = -1200;                // 12 dB lower under voices

std::filesystem::path localFile(const QString& location) {
  const QUrl url(location);
  return (url.isLocalFile() ? url.toLocalFile() : location).toStdString();
}

}  // namespace

QCoro::Task<> RecordData::finish(std::shared_ptr<TakeRecorder> recorder) {
  QPointer<RecordData> self(this);
  ++watchGeneration_;
  stopFollowing();
  const auto ended = co_await recorder->stop();
  if (!self) co_return;
  // The take's own pending state: a take started while this one is still committed has its own.
  Pending pending{std::move(pendingPart_), std::move(pendingSaid_), std::move(pendingMarks_)};
  pendingPart_.reset();
  pendingSaid_.clear();
  pendingMarks_.clear();
  committing_ = pending.part;
  tellPending();
  if (ended.error) {
    recorder_.reset();
    dropPending(pending);
    co_return setState(State::failed(audioMessage(*ended.error)));
  }
  const auto& stopped = *ended.stopped;
  markChanges(stopped.changedAt, pending.marks);
  setState(State::ready());
  setHearsNothing(false);
  recorder_.reset();
  if (devicesChanged_) {
    refreshDevices();
    if (shown_) openForMeter();
  }
  if (stopped.lost)
    setWarning(RecordTexts::lostAudio);
  if (!stopped.edit) co_return dropPending(pending);
  auto edit = co_await withSting(*stopped.edit);
  if (!self) co_return;
  // Heard from before the edit brings the take in, so no transcription finds its sources waiting.
  episode_->hearTakes(stopped.sources, recorder->heard());
  const auto applied = episode_->apply(withPending(std::move(edit), pending), Change::record);
  if (!applied) {
    // The take's files and notes stay: the next opening brings the take back.
    setWarning(text(applied.error()));
    co_return dropPending(pending);
  }
  dropPending(pending);
  const auto package = episode_->package();
  const bool written = co_await OpenEpisode::written(episode_->url());
  if (written)
    for (const auto& source : stopped.sources) StudioAudio::Recovery::finish(source, package);
}

QCoro::Task<Edit> RecordData::withSting(Edit edit) {
  const auto sting = episode_->sting();
  const auto* insert = std::get_if<Edit::Insert>(&edit.value);
  if (!sting || !insert) co_return edit;
  const auto begins = ShowMusic::beginsPart(insert->takes, document());
  if (!begins) co_return edit;
  const auto& tracks = document().tracks;
  const auto sound = std::find_if(tracks.begin(), tracks.end(),
                                  [](const VezuveVor::Track& track) { return track.kind == VezuveVor::Track::Kind::sound; });
  if (sound == tracks.end()) co_return edit;
  const EntityID soundTrack = sound->id;
  const std::string name = sting->name.toStdString();
  std::optional<VezuveVor::Source> source;
  for (const auto& each : document().sources)
    if (each.kind == sting->kind && each.name == name) {
      source = each;
      break;
    }
  bool imported = false;
  if (!source) {
    QPointer<RecordData> self(this);
    auto importing = QtConcurrent::run([from = localFile(sting->url), into = episode_->package(), kind = sting->kind, name] {
      auto made = StudioAudio::importAudio(from, into, kind, name, 1.0, false);
      return made ? std::optional(std::move(*made)) : std::nullopt;
    });
    source = co_await importing;
    // An import that failed leaves the take without its sting, silently.
    if (!self || !source) co_return edit;
    imported = true;
  }
  auto& placed = std::get<Edit::Insert>(edit.value);
  if (imported) placed.sources.push_back(*source);
  const VezuveVor::TimeMap time(document().cuts);
  const std::int64_t leadIn = std::min(time.edited(begins->start + begins->from), source->frames / 2);
  const VezuveVor::Fade noFade{0, VezuveVor::Curve::linear, 0, 0};
  placed.clips.push_back(VezuveVor::Clip{EntityID::make('c'), source->id, soundTrack, 0, source->frames,
                                         VezuveVor::Anchor::voice(begins->id, begins->from, std::nullopt, -leadIn),
                                         std::nullopt, false, std::nullopt, std::nullopt, 0, {}, noFade,
                                         VezuveVor::Fade{std::min(source->frames / 2, longestStingFade),
                                                         VezuveVor::Curve::linear, 0, 0},
                                         underVoices});
  co_return edit;
}

Edit RecordData::withPending(Edit edit, const Pending& pending) const {
  auto rundown = document().rundown;
  if (pending.part) rundown.parts.push_back(*pending.part);
  for (auto& part : rundown.parts)
    for (auto& point : part.points)
      if (pending.said.contains(point.id)) point.said = true;
  std::vector<Edit> edits;
  if (rundown != document().rundown) edits.push_back(Edit::setRundown(std::move(rundown)));
  edits.push_back(std::move(edit));
  for (const auto& mark : pending.marks) edits.push_back(Edit::mark(mark));
  return edits.size() == 1 ? std::move(edits.front()) : Edit::batch(std::move(edits));
}

void RecordData::dropPending(const Pending& pending) {
  committing_.reset();
  if (pending.part && !document().rundown.part(pending.part->id) && partID_ == pending.part->id)
    setPartID(firstUnrecorded(document()));
  tellPending();
}

}  // namespace Corvane
