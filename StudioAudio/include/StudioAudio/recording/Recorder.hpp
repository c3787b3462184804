#pragma once
// Records one take of every input of a rig (or of the fake capture) into an episode
// package: per input a new source ("takes/<id>.caf" with "peaks/<id>.peaks") and a take
// at a chosen raw frame on a chosen track. While the take records, one recording note per
// input lies durably in the package, written before the first frame, so that an
// interrupted take can be recovered. Used from one thread; start and stop return once the
// capture has handled them.
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "AudioCore/Capture.hpp"
#include "AudioCore/InputRig.hpp"
#include "StudioAudio/recording/RecordingError.hpp"
#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/package/RecordingNote.hpp"

namespace StudioAudio {

class Recorder {
 public:
  struct Stopped {
    std::vector<VezuveVor::EntityID> sources;  // every source the take made, in input order
    std::optional<VezuveVor::Edit> edit;       // nothing when no input produced audio
    bool lost = false;                         // the stop failed, frames dropped or writes failed
    // Frames from the take's start where another program changed the input's stream (the
    // take went on in the new format).
    std::vector<std::int64_t> changedAt;
  };

  // A capture of the rig's device and channels; the capture's error when it cannot be made.
  static std::expected<Recorder, AudioCore::AudioError> make(VezuveVor::EpisodePackage package,
                                                             AudioCore::InputRig rig);
  // A recorder over the fake capture (tests and automation).
  static Recorder fake(VezuveVor::EpisodePackage package, std::int64_t cycle, std::int64_t sources);

  int sources() const { return capture_.sources; }
  // Starts the device for levels ahead of a take; a take's end stops it again.
  void open() { capture_.open(); }
  AudioCore::CaptureState state() const { return capture_.state(); }
  std::int64_t fakeProduced() const { return capture_.fakeProduced(); }
  const VezuveVor::EpisodePackage& package() const { return package_; }
  // What the fake capture says in place of its test signal (AudioCore::Capture::feedFake).
  void feedFake(AudioCore::Capture::FakeFeed feed) { capture_.feedFake(std::move(feed)); }
  // The notes of the take recording; empty between takes.
  const std::vector<VezuveVor::RecordingNote>& notes() const { return notes_; }

  // One track id per input, the raw frame of the take's start and its rundown part.
  std::expected<std::vector<VezuveVor::RecordingNote>, RecordingError> start(
      const std::vector<VezuveVor::EntityID>& tracks, std::int64_t at, const std::optional<VezuveVor::EntityID>& part);
  // Ends the take; only a stop without a take fails (`state`). The notes of takes in the
  // edit stay until the caller has kept the edit and calls Recovery::finish for each source.
  std::expected<Stopped, AudioCore::AudioError> stop();

  // The file calls of the notes' durable writes (tests make them fail).
  VezuveVor::FileCalls calls = VezuveVor::FileCalls::system();

 private:
  Recorder(VezuveVor::EpisodePackage package, AudioCore::Capture capture, std::optional<AudioCore::InputRig> rig);
  void removeNotes(const std::vector<VezuveVor::RecordingNote>& notes) const;

  VezuveVor::EpisodePackage package_;
  // Declared before the capture so that the capture goes first: its teardown is queued on
  // the let-go queue before the rig's.
  std::optional<AudioCore::InputRig> rig_;
  AudioCore::Capture capture_;
  std::vector<VezuveVor::RecordingNote> notes_;
};

}  // namespace StudioAudio
