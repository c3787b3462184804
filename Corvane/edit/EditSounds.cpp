// The sound picker's shelves, auditioning an offer by itself, placing it at the playhead (a
// starter sound imported into the package once), and turning a source into a new clip.
#include "EditData.hpp"

#include "Background.hpp"
#include "EditTexts.hpp"
#include "EpisodeTexts.hpp"
#include "OpenEpisode.hpp"

#include "VezuveVor/time/TimeMap.hpp"

#include <algorithm>

namespace Corvane {

using VezuveVor::Source;
using VezuveVor::Track;

// The prefixes keep the two origins apart, even if a starter sound and a source had the same
// identifier. Auditioning, placing and the card controls all find an offer by this id.
QString EditData::Offer::id() const {
  if (const auto* sound = std::get_if<SoundLibrary::Sound>(&origin))
    return QStringLiteral("starter-") + sound->starter.identifier();
  return QStringLiteral("source-") + QString::fromStdString(std::get<Source>(origin).id.value);
}

void EditData::openPicker(Track::Kind kind) {
  // An earlier tie is dropped here, so a caller that wants one must set it after opening, as
  // addSound() does.
  setTie(std::nullopt);
  setPicking(kind);
  // The shelf is kept from the last time, but the user's own may have become empty since then.
  if (shelf_ == Shelf::yours && offers(Shelf::yours).empty()) setShelf(Shelf::starter);
}

void EditData::closePicker() {
  setPicking(std::nullopt);
  setTie(std::nullopt);
  episode_->player()->stopAudition();
  setAuditioning(std::nullopt);
}

// The kind being picked filters the starter sounds but not the user's own. The starter shelf stays
// empty until the library is ready.
std::vector<EditData::Offer> EditData::offers(Shelf shelf) const {
  std::vector<Offer> offers;
  if (shelf == Shelf::yours) {
    for (Source& source : yourSounds()) offers.push_back({std::move(source)});
    return offers;
  }
  if (!library_ || library_->state() != SoundLibrary::State::ready) return offers;
  for (const SoundLibrary::Sound& sound : library_->sounds()) {
    // The four beds are music, the other four sounds; a voice track takes neither.
    if (picking_ == Track::Kind::voice) break;
    // With no kind picked all starter sounds pass. Otherwise music takes those that loop, and any
    // other kind reaching this line takes those that do not.
    if (picking_ && (*picking_ == Track::Kind::music) != sound.starter.loops()) continue;
    offers.push_back({sound});
  }
  return offers;
}

// Lists imported sources that at least one clip still uses, so a source leaves the shelf when its
// last clip is removed.
std::vector<Source> EditData::yourSounds() const {
  std::vector<Source> sounds;
  const auto& clips = current().clips;
  for (const Source& source : current().sources) {
    if (source.kind != Source::Kind::imported) continue;
    if (std::any_of(clips.begin(), clips.end(), [&](const VezuveVor::Clip& clip) { return clip.source == source.id; }))
      sounds.push_back(source);
  }
  return sounds;
}

std::vector<EditData::Shelf> EditData::shelves() const {
  if (offers(Shelf::yours).empty()) return {Shelf::starter};
  return {Shelf::starter, Shelf::yours};
}

// Works as a toggle: asking for the offer that is already playing stops it.
void EditData::audition(const Offer& offer) {
  Player* player = episode_->player();
  const QString id = offer.id();
  if (auditioning_ == id && player->isAuditioning()) {
    player->stopAudition();
    setAuditioning(std::nullopt);
    return;
  }
  QUrl file;
  if (const auto* sound = std::get_if<SoundLibrary::Sound>(&offer.origin)) {
    file = QUrl::fromLocalFile(sound->file);
  } else if (const auto path = episode_->package().file(std::get<Source>(offer.origin).file)) {
    file = QUrl::fromLocalFile(QString::fromStdString(path->string()));
  }
  // A source whose file cannot be found leaves the address empty, and is reported as unreadable
  // without asking the player.
  const std::expected<void, PlayerError> played =
      file.isEmpty() ? std::expected<void, PlayerError>(std::unexpected(PlayerError::unreadable)) : player->audition(file);
  if (!played) {
    setProblem(message(played.error()));
    return;
  }
  setAuditioning(id);
  // auditionProgress() measures from this moment.
  auditionStart_ = std::chrono::system_clock::now();
}

// The offer is taken by value because the coroutine can still be running after its caller has
// returned.
QCoro::Task<> EditData::place(Offer offer) {
  const QString id = offer.id();
  // While an offer waits for its import, placing it again does nothing; its id is released at the
  // end.
  if (placing_.contains(id)) co_return;
  placing_.insert(id);
  episode_->player()->stopAudition();
  setAuditioning(std::nullopt);
  // What the user placed it on, taken before any wait.
  const Track::Kind kind = picking_.value_or(Track::Kind::sound);
  const std::int64_t at = episode_->player()->position();
  const std::optional<VezuveVor::SpokenWord> word = tie_ ? std::optional(tie_->word) : std::nullopt;

  if (const auto* source = std::get_if<Source>(&offer.origin)) {
    insert(*source, false, at, kind, false, word);
  } else {
    const SoundLibrary::Sound sound = std::get<SoundLibrary::Sound>(offer.origin);
    const bool loops = sound.starter.loops();
    // A starter sound's own looping picks its track, whatever kind the picker was opened for.
    const Track::Kind target = loops ? Track::Kind::music : Track::Kind::sound;
    const std::string raw(sound.starter.rawValue());
    const auto& sources = current().sources;
    // The import below stores the raw value as the source's name, and that is how a later
    // placement recognises the sound and reuses it.
    const auto known = std::find_if(sources.begin(), sources.end(), [&](const Source& s) {
      return s.kind == Source::Kind::library && s.name == raw;
    });
    if (known != sources.end()) {
      // Copied, because insert() commits an edit and the found entry belongs to the sources of the
      // current state.
      const Source source = *known;
      insert(source, false, at, target, loops, word);
    } else {
      addBringing(1);
      // The model may be destroyed during the import, so nothing of it is touched after the wait
      // until this pointer has been checked.
      const QPointer<EditData> self(this);
      const auto work = importWork({sound.file.toStdString(), episode_->package(), Source::Kind::library, raw, false});
      const EditImport::Result result = co_await background(work);
      if (!self) co_return;
      if (result.source)
        insert(*result.source, true, at, target, loops, word);
      else
        setProblem(EpisodeTexts::unreadable);
      addBringing(-1);
    }
  }
  setPicking(std::nullopt);
  setTie(std::nullopt);
  placing_.erase(id);
}

// Puts a clip of the whole source on the first track of the wanted kind, or else on the first
// track that is not a voice track. With neither, it reports a problem and changes nothing.
void EditData::insert(const Source& source, bool isNew, std::int64_t at, Track::Kind kind, bool loops,
                      const std::optional<VezuveVor::SpokenWord>& word) {
  const auto& tracks = current().tracks;
  auto track = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.kind == kind; });
  if (track == tracks.end())
    track = std::find_if(tracks.begin(), tracks.end(), [](const Track& t) { return t.kind != Track::Kind::voice; });
  if (track == tracks.end()) {
    setProblem(EditTexts::noSoundTrack);
    return;
  }
  // With a word, the clip is pinned to the word's own take and frame; without one, to the given
  // time.
  const VezuveVor::Anchor pin =
      word ? VezuveVor::Anchor::voice(word->take, word->frame, word->text, 0) : anchor(at);
  VezuveVor::Clip clip{VezuveVor::EntityID::make('c'),
                       source.id,
                       track->id,
                       0,
                       source.frames,
                       pin,
                       std::nullopt,
                       false,
                       std::nullopt,
                       std::nullopt,
                       0,
                       {},
                       VezuveVor::Fade::none,
                       VezuveVor::Fade::none,
                       -1200};
  // The track found decides this, not the kind asked for. A source of 240000 frames fades in over
  // 72000, as its third is 80000, and fades out over its half, 120000, which is under the limit of
  // 144000.
  if (track->kind == Track::Kind::music) {
    clip.fadeIn = {std::min<std::int64_t>(source.frames / 3, 72000), VezuveVor::Curve::linear, 0, 0};
    clip.fadeOut = {std::min<std::int64_t>(source.frames / 2, 144000), VezuveVor::Curve::linear, 0, 0};
  }
  if (loops) {
    clip.loop = true;
    // A loop runs to the end of the episode when there are takes and it starts more than 480
    // frames, a hundredth of a second, before the voices end. Otherwise it gets the length of one
    // pass.
    if (!current().takes.empty() && at + 480 < voiceEnd())
      clip.end = VezuveVor::Anchor::end(0);
    else
      clip.length = source.frames;
  }
  // Kept for the selection below, since the clip itself is moved into the edit.
  const VezuveVor::EntityID id = clip.id;
  std::vector<Source> added;
  // A new source goes in with its clip as one edit; a known one must not be added twice.
  if (isNew) added.push_back(source);
  // If the commit fails, the selection stays as it was.
  if (!commit(VezuveVor::Edit::insert(std::move(added), {}, {std::move(clip)}), Change::addSound)) return;
  setSelection(TimelineSelection::item(VezuveVor::Placement::Item::clip(id)));
  redraw();
}

void EditData::addSound(const VezuveVor::SpokenWord& word, const QString& quote) {
  // The word's start is mapped through the cuts to its time in the edited episode, which is what
  // the player and the timeline are given.
  const std::int64_t at = VezuveVor::TimeMap(current().cuts).edited(word.start);
  episode_->player()->seek(at);
  timeline_.revealPlayhead(at);
  openPicker(Track::Kind::sound);
  // Set last, because openPicker() clears the tie.
  setTie(Tie{word, quote});
}

// The returned function holds its own copies of the importer, the request and the stop token and
// does not refer to the model, so it can run on a worker thread even after the model is gone.
std::function<EditImport::Result()> EditData::importWork(EditImport::Request request) const {
  return [run = import_.run, request = std::move(request), stop = stop_.get_token()] {
    // Without an importer the result has no source and is not marked cancelled, so place() reports
    // it as unreadable.
    if (!run) return EditImport::Result{};
    return run(request, stop);
  };
}

}  // namespace Corvane
