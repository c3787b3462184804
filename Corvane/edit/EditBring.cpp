// Bringing outside files onto the tracks: as sounds or music at a frame, or as recordings that
// become takes on a voice track or a person's voice track each. Files are imported one at a time off the main
// thread; each one brought in is its own undo step.
#include "EditData.hpp"
#include "TranscriptionJob.hpp"

#include "Background.hpp"
#include "EditTexts.hpp"
#include "OpenEpisode.hpp"

#include <algorithm>

namespace Corvane {

using VezuveVor::Source;
using VezuveVor::Track;

namespace {

QString nameOf(const std::filesystem::path& file) { return QString::fromStdString(file.filename().string()); }

}  // namespace

QCoro::Task<> EditData::bring(std::vector<std::filesystem::path> files, std::int64_t at, Track::Kind kind,
                              std::optional<VezuveVor::SpokenWord> word) {
  const QPointer<EditData> self(this);
  std::optional<QString> unreadable;
  for (const std::filesystem::path& file : files) {
    addBringing(1);
    const auto work = importWork({file, episode_->package(), Source::Kind::imported, std::nullopt, false});
    const EditImport::Result result = co_await background(work);
    if (!self) co_return;
    if (result.source) {
      insert(*result.source, true, at, kind, false, word);
    } else if (result.cancelled) {
      // Stopped: the files already placed stay, nothing is said.
      addBringing(-1);
      co_return;
    } else if (!unreadable) {
      unreadable = nameOf(file);
    }
    addBringing(-1);
  }
  if (unreadable) setProblem(*unreadable + EditTexts::cantRead);
  setPicking(std::nullopt);
  setTie(std::nullopt);
}

QCoro::Task<> EditData::bringRecordings(std::vector<std::filesystem::path> files,
                                        std::optional<VezuveVor::EntityID> onto) {
  const QPointer<EditData> self(this);
  std::optional<QString> unreadable;
  bool brought = false;
  for (const std::filesystem::path& file : files) {
    // A track asked for that has gone since takes nothing more.
    if (onto && (!current().track(*onto) || current().track(*onto)->kind != Track::Kind::voice)) break;
    addBringing(1);
    const auto work = importWork({file, episode_->package(), Source::Kind::imported, std::nullopt, true});
    const EditImport::Result result = co_await background(work);
    if (!self) co_return;
    if (!result.source) {
      // Stopped or unreadable, the file is named; nothing after a stop is imported.
      addBringing(-1);
      if (!unreadable) unreadable = nameOf(file);
      if (result.cancelled) break;
      continue;
    }
    const Source& source = *result.source;
    // Where it goes is read now: the episode may have changed during the import.
    const VezuveVor::Episode& now = current();
    if (onto) {
      VezuveVor::Take take{VezuveVor::EntityID::make('k'), source.id, *onto, now.nextTakeStart(), 0, source.frames,
                           std::nullopt};
      commit(VezuveVor::Edit::insert({source}, {std::move(take)}, {}), Change::bringIn);
    } else {
      commit(personsRecording(source), Change::bringIn);
    }
    addBringing(-1);
    brought = true;
  }
  if (unreadable) setProblem(*unreadable + EditTexts::cantRead);
  // What came in is heard in the background while the person goes on.
  if (brought) transcription_->hearBroughtIn();
}

VezuveVor::Edit EditData::personsRecording(const Source& source) const {
  const VezuveVor::Episode& now = current();
  const std::string named = std::filesystem::path(source.name).stem().string();
  std::vector<VezuveVor::Edit> edits;
  // The first voice track with nothing on it takes the recording, named after it unless named.
  const auto empty = std::find_if(now.tracks.begin(), now.tracks.end(), [&](const Track& track) {
    return track.kind == Track::Kind::voice &&
           std::none_of(now.takes.begin(), now.takes.end(), [&](const auto& take) { return take.track == track.id; });
  });
  VezuveVor::EntityID track;
  if (empty != now.tracks.end()) {
    track = empty->id;
    if (empty->name.empty() && !named.empty()) {
      Track renamed = *empty;
      renamed.name = named;
      edits.push_back(VezuveVor::Edit::setTrack(std::move(renamed)));
    }
  } else {
    // A new voice track after the others, in the next of the voices' colours.
    const auto voices = std::count_if(now.tracks.begin(), now.tracks.end(),
                                      [](const Track& t) { return t.kind == Track::Kind::voice; });
    Track added{VezuveVor::EntityID::make('t'), Track::Kind::voice, named, int(voices % 4), 0, false, false};
    track = added.id;
    edits.push_back(VezuveVor::Edit::insertTrack(std::move(added), std::int64_t(voices)));
  }
  edits.push_back(VezuveVor::Edit::insert({source}, {{VezuveVor::EntityID::make('k'), source.id, track, 0, 0,
                                                      source.frames, std::nullopt}},
                                          {}));
  return edits.size() == 1 ? std::move(edits.front()) : VezuveVor::Edit::batch(std::move(edits));
}

QCoro::Task<> EditData::bringRecording(std::filesystem::path file) {
  const auto& tracks = current().tracks;
  const auto voice = std::find_if(tracks.begin(), tracks.end(), [](const Track& t) { return t.kind == Track::Kind::voice; });
  if (voice == tracks.end()) co_return;
  // Named first: g++ 12 destroys temporaries of an awaited call twice.
  std::vector<std::filesystem::path> files{std::move(file)};
  const std::optional<VezuveVor::EntityID> onto = voice->id;
  co_await bringRecordings(std::move(files), onto);
}

}  // namespace Corvane
