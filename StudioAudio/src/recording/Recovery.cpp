/*
 * Finds takes whose recording notes are still in the package and builds the edits that put them
 * into the episode. `pending` goes through the notes one at a time: decode, check the paths,
 * repair the audio, then try the edit on a working copy of the episode. `find` runs the same on
 * another thread. `edit`, `insert` and `joined` also serve the recorder when a recording stops
 * normally, so both ways produce the same kind of edit.
 */
#include "StudioAudio/recording/Recovery.hpp"

#include <fcntl.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "AudioCore/Peaks.hpp"
#include "VezuveVor/base/Folder.hpp"
#include "VezuveVor/base/JsonReader.hpp"
#include "VezuveVor/document/Track.hpp"

namespace StudioAudio {

namespace fs = std::filesystem;
using VezuveVor::Edit;
using VezuveVor::EntityID;
using VezuveVor::Episode;
using VezuveVor::EpisodePackage;
using VezuveVor::RecordingNote;

namespace {

// Whether `relative` resolves beneath the package folder (links that stay inside it are
// followed, as everywhere in a package), or is missing there.
bool beneath(const VezuveVor::Folder& folder, const std::string& relative) {
  // O_PATH resolves the name without opening the file for reading or writing. A missing file
  // passes, because `repair` and `edit` can deal with it; any other error counts as a refusal.
  auto opened = folder.openFile(relative, O_PATH);
  return opened.has_value() || opened.error() == std::errc::no_such_file_or_directory;
}

void removeQuietly(const fs::path& file) {
  // With an error code the call doesn't throw on a file system error, and a file already gone is
  // no error.
  std::error_code ignored;
  fs::remove(file, ignored);
}

std::optional<std::string> readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

std::optional<RecordingNote> decode(const std::string& bytes) {
  auto json = VezuveVor::JsonReader::parse(bytes);
  if (!json) return std::nullopt;
  auto note = RecordingNote::fromJson(*json);
  if (!note) return std::nullopt;
  return std::move(*note);
}

// Repairs the take and rebuilds its peaks through descriptors opened beneath the package, so
// the engine reaches exactly the files that were checked. A missing take has no frame.
std::expected<std::int64_t, AudioCore::AudioError> repair(const EpisodePackage& package, const RecordingNote& note) {
  auto folder = VezuveVor::Folder::open(package.url);
  if (!folder) return std::unexpected(AudioCore::AudioError::io);
  // Opened for writing as well, since the repair may change the file. Both handles have to live
  // until `recoverTake` returns, because it is given their paths.
  auto take = folder->openFile(note.source.file, O_RDWR);
  if (!take) {
    if (take.error() == std::errc::no_such_file_or_directory) return 0;
    return std::unexpected(AudioCore::AudioError::io);
  }
  const fs::path peaksFile = note.source.peaksFile();
  // The peaks are rebuilt beside the take even when their folder went missing.
  auto peaksFolder = folder->folder(peaksFile.parent_path().string(), true);
  if (!peaksFolder) return std::unexpected(AudioCore::AudioError::io);
  auto peaks = peaksFolder->openFile(peaksFile.filename().string(), O_RDWR | O_CREAT, 0644);
  if (!peaks) return std::unexpected(AudioCore::AudioError::io);
  return AudioCore::recoverTake(take->path(), peaks->path());
}

}  // namespace

// Checks a note before its paths are used: the id must be fit for a file name, the take must
// belong to the source, and both files must lie beneath the package. With `noteName`, the note
// must also be stored under the name its id gives, so one note can't speak for another's source.
std::optional<Recovery::Files> Recovery::files(const RecordingNote& note, const EpisodePackage& package,
                                               const std::optional<std::string>& noteName) {
  const EntityID& id = note.source.id;
  if (!id.isUsableAsName() || note.take.source != id) return std::nullopt;
  const auto notePath = package.recordingNote(id);
  if (!notePath || (noteName && notePath->filename() != *noteName)) return std::nullopt;
  const std::string peaksFile = note.source.peaksFile();
  auto audio = package.file(note.source.file);
  auto peaks = package.file(peaksFile);
  if (!audio || !peaks) return std::nullopt;
  auto folder = VezuveVor::Folder::open(package.url);
  if (!folder || !beneath(*folder, note.source.file) || !beneath(*folder, peaksFile)) return std::nullopt;
  return Files{std::move(*audio), std::move(*peaks)};
}

void Recovery::finish(const EntityID& source, const EpisodePackage& package) {
  if (auto note = package.recordingNote(source)) removeQuietly(*note);
}

// Fills the length into copies of the note's source and take, leaving the note as it was. With
// 96000 frames the source is 96000 long and the take ends at 96000.
Edit Recovery::insert(const RecordingNote& note, std::int64_t frames) {
  auto source = note.source;
  source.frames = frames;
  auto take = note.take;
  take.to = frames;
  return Edit::insert({std::move(source)}, {std::move(take)}, {});
}

std::optional<Edit> Recovery::edit(const RecordingNote& note, std::int64_t frames, const EpisodePackage& package) {
  if (frames >= 1) return insert(note, frames);
  // A take of no frame: its files go with its note, but only files that keep to the package.
  if (auto files = Recovery::files(note, package)) {
    removeQuietly(files->audio);
    removeQuietly(files->peaks);
  }
  finish(note.source.id, package);
  return std::nullopt;
}

// Merges the inserts into one edit, so that several tracks recorded together are applied in one
// go. No edits give none, and a single edit is passed on as it is; among several, those that
// aren't inserts are left out.
std::optional<Edit> Recovery::joined(const std::vector<Edit>& edits) {
  if (edits.empty()) return std::nullopt;
  if (edits.size() == 1) return edits.front();
  std::vector<VezuveVor::Source> sources;
  std::vector<VezuveVor::Take> takes;
  for (const Edit& e : edits) {
    if (const auto* insert = std::get_if<Edit::Insert>(&e.value)) {
      sources.insert(sources.end(), insert->sources.begin(), insert->sources.end());
      takes.insert(takes.end(), insert->takes.begin(), insert->takes.end());
    }
  }
  return Edit::insert(std::move(sources), std::move(takes), {});
}

// Sorts each note into one outcome: found, refused, unreadable, unplaced, or dropped without
// mention. Refused, unreadable and unplaced notes stay on disk. The given episode isn't changed;
// the caller gets the edits in the order in which they were accepted.
Recovery::Pending Recovery::pending(const EpisodePackage& package, const Episode& episode, const Progress& progress,
                                    std::stop_token stop) {
  Pending result;
  // Each accepted edit is applied to this copy, so the next take is tested against the ones found
  // before it and two takes can't both claim the same place.
  Episode working = episode;
  const auto notes = package.recordingNotes();
  const auto total = static_cast<std::int64_t>(notes.size());
  std::int64_t done = 0;
  for (const fs::path& file : notes) {
    // A stop keeps what was found so far, and the last progress call then shows fewer notes done
    // than the total.
    if (stop.stop_requested()) break;
    // Reported before each note and once after the loop: two notes give 0 of 2, 1 of 2 and 2 of 2.
    if (progress) progress(done, total);
    ++done;
    const auto bytes = readAll(file);
    auto note = bytes ? decode(*bytes) : std::nullopt;
    if (!note) {
      removeQuietly(file);
      continue;
    }
    const auto files = Recovery::files(*note, package, file.filename().string());
    if (!files) {
      result.refused.push_back(file.filename().string());
      continue;
    }
    // The part may have been removed since the recording; the take is then kept without it.
    if (note->take.part && working.rundown.part(*note->take.part) == nullptr) note->take.part.reset();
    const EntityID id = note->source.id;
    // The episode already has this source, so only the note is superfluous; the audio must stay.
    if (working.source(id) != nullptr) {
      removeQuietly(file);
      continue;
    }
    const auto frames = repair(package, *note);
    if (!frames) {
      result.unreadable.push_back(id);
      continue;
    }
    // None here means the take had no frame, and `edit` has already removed its note.
    const auto own = edit(*note, *frames, package);
    if (!own) continue;
    RecordingNote moved = *note;
    // The fallback is the first voice track. Without one, `moved` stays on its own track.
    for (const auto& track : working.tracks) {
      if (track.kind == VezuveVor::Track::Kind::voice) {
        moved.take.track = track.id;
        break;
      }
    }
    const Edit onVoice = insert(moved, *frames);
    // The track it was recorded on comes first; the voice track is tried only when the episode
    // refuses that.
    auto placed = working.applying(*own);
    // Points at whichever edit was accepted. Both live until the end of this pass, and `Found` is
    // filled before then.
    const Edit* accepted = &*own;
    if (!placed) {
      placed = working.applying(onVoice);
      accepted = &onVoice;
    }
    if (!placed) {
      result.unplaced.push_back(id);
      continue;
    }
    working = std::move(*placed);
    result.found.push_back(Found{id, *accepted});
  }
  if (progress) progress(done, total);
  return result;
}

std::future<Recovery::Pending> Recovery::find(EpisodePackage package, Episode episode, Progress progress,
                                              std::stop_token stop) {
  // The task owns its package, episode and callback, so the caller's may go away. `progress` is
  // called on the task's thread, and destroying the returned future waits for the task to end.
  return std::async(std::launch::async,
                    [package = std::move(package), episode = std::move(episode), progress = std::move(progress),
                     stop = std::move(stop)] { return pending(package, episode, progress, stop); });
}

}  // namespace StudioAudio
