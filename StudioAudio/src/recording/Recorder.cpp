/*
 * Records one take per track into an episode package and turns the result into an edit. `start`
 * writes a note for each take, then starts the capture; `stop` ends it, settles the length of each
 * take and builds the edit through `Recovery`. The notes held in `notes_` link the two calls and
 * also tell whether a recording is running. Since the notes are on disk too, `Recovery::pending`
 * can find the takes again if the process ends before `stop`.
 */
#include "StudioAudio/recording/Recorder.hpp"

#include <nlohmann/json.hpp>

#include <system_error>
#include <utility>

#include "AudioCore/Peaks.hpp"
#include "StudioAudio/recording/Recovery.hpp"
#include "VezuveVor/base/JsonWriter.hpp"

namespace StudioAudio {

namespace fs = std::filesystem;
using AudioCore::AudioError;
using VezuveVor::EntityID;
using VezuveVor::RecordingNote;

Recorder::Recorder(VezuveVor::EpisodePackage package, AudioCore::Capture capture,
                   std::optional<AudioCore::InputRig> rig)
    : package_(std::move(package)), rig_(std::move(rig)), capture_(std::move(capture)) {}

std::expected<Recorder, AudioError> Recorder::make(VezuveVor::EpisodePackage package, AudioCore::InputRig rig) {
  // The device is opened while `rig` is still whole; if that fails, the package hasn't been
  // touched.
  auto capture = AudioCore::Capture::open(rig.deviceUID, rig.channels);
  if (!capture) return std::unexpected(capture.error());
  return Recorder(std::move(package), std::move(*capture), std::move(rig));
}

Recorder Recorder::fake(VezuveVor::EpisodePackage package, std::int64_t cycle, std::int64_t sources) {
  return Recorder(std::move(package), AudioCore::Capture::fake(cycle, sources), std::nullopt);
}

void Recorder::removeNotes(const std::vector<RecordingNote>& notes) const {
  for (const auto& note : notes) Recovery::finish(note.source.id, package_);
}

std::expected<std::vector<RecordingNote>, RecordingError> Recorder::start(const std::vector<EntityID>& tracks,
                                                                          std::int64_t at,
                                                                          const std::optional<EntityID>& part) {
  // Notes from an earlier `start` mean a recording still runs; starting again would lose track of
  // its takes.
  if (!notes_.empty()) return std::unexpected(RecordingError::fromAudio(AudioError::state));
  // Track i receives source i of the capture, so the numbers must agree.
  if (tracks.size() != static_cast<std::size_t>(sources()))
    return std::unexpected(RecordingError::fromAudio(AudioError::argument));
  std::vector<RecordingNote> made;
  for (const EntityID& track : tracks) {
    // Each take gets a fresh source and take id. The lengths stay 0 here and are filled in by
    // `Recovery::insert` once the frame count is known.
    const EntityID source = EntityID::make('s');
    const EntityID take = EntityID::make('k');
    made.push_back(RecordingNote{VezuveVor::Source{source, VezuveVor::Source::Kind::recording,
                                                   "takes/" + source.value + ".caf", 1, 0, "", std::nullopt},
                                 VezuveVor::Take{take, source, track, at, 0, 0, part}});
  }
  notes_ = made;
  // Every note is on disk, durably, before the capture writes its first frame.
  for (const auto& note : made) {
    // Undoes the whole start: the recorder is idle again and the notes already written go.
    // Removing one that was never written does no harm, as `Recovery::finish` ignores errors.
    auto fail = [&](RecordingError error) {
      notes_.clear();
      removeNotes(made);
      return std::unexpected(std::move(error));
    };
    const auto file = package_.recordingNote(note.source.id);
    if (!file) return fail(RecordingError::fromAudio(AudioError::argument));
    auto bytes = VezuveVor::JsonWriter::write(note.toJson(), VezuveVor::JsonWriter::Layout::pretty);
    if (!bytes) return fail(RecordingError::fromDocument(VezuveVor::DocumentError::damaged(bytes.error())));
    if (auto written = VezuveVor::writeDurably(*bytes, *file, calls); !written)
      return fail(RecordingError::fromDocument(written.error()));
  }
  // Packages made before the folders existed get them now; a failure shows as the capture's.
  std::error_code ignored;
  fs::create_directories(package_.takes(), ignored);
  fs::create_directories(package_.peaks(), ignored);
  std::vector<fs::path> audio, peaks;
  for (const auto& note : made) {
    // Both lists follow the order of the notes, and so that of the tracks.
    audio.push_back(package_.url / note.source.file);
    peaks.push_back(package_.url / note.source.peaksFile());
  }
  if (auto started = capture_.start(audio, peaks); !started) {
    notes_.clear();
    removeNotes(made);
    return std::unexpected(RecordingError::fromAudio(started.error()));
  }
  return made;
}

std::expected<Recorder::Stopped, AudioError> Recorder::stop() {
  if (notes_.empty()) return std::unexpected(AudioError::state);
  // Emptied before anything can fail, so the recorder counts as idle after `stop` whatever its
  // outcome.
  const std::vector<RecordingNote> taken = std::exchange(notes_, {});
  const bool failed = !capture_.stop().has_value();
  const AudioCore::CaptureState state = capture_.state();
  Stopped stopped;
  std::vector<VezuveVor::Edit> edits;
  for (const auto& note : taken) {
    stopped.sources.push_back(note.source.id);
    std::int64_t frames = state.framesWritten;
    if (failed) {
      // After a failed stop the capture's own count isn't used; the frames come from repairing the
      // file. If that fails too, the take adds no edit, but its id stays in `sources` and its note
      // on disk.
      auto repaired = AudioCore::recoverTake(package_.url / note.source.file, package_.url / note.source.peaksFile());
      if (!repaired) continue;
      frames = *repaired;
    }
    // A take without frames yields no edit, and its note goes; for the others the note remains,
    // and `Recovery::pending` drops it once the episode holds the source.
    if (auto edit = Recovery::edit(note, frames, package_)) edits.push_back(std::move(*edit));
  }
  stopped.edit = Recovery::joined(edits);
  stopped.lost = failed || state.dropped != 0 || state.writeErrors != 0;
  stopped.changedAt = state.changedAt;
  return stopped;
}

}  // namespace StudioAudio
