#pragma once
#include <string>

#include "AudioCore/AudioCore.hpp"
#include "VezuveVor/base/DocumentError.hpp"

namespace StudioAudio {

// Why a take could not start: the engine's error (a take already recording is `state`, a
// track count that does not match the inputs `argument`), or the durable write of a
// recording note.
struct RecordingError {
  enum class Kind { audio, document };

  Kind kind;
  AudioCore::AudioError audio = AudioCore::AudioError::io;
  VezuveVor::DocumentError document{VezuveVor::DocumentError::Kind::io};

  static RecordingError fromAudio(AudioCore::AudioError error) { return {Kind::audio, error, {}}; }
  static RecordingError fromDocument(VezuveVor::DocumentError error) {
    return {Kind::document, AudioCore::AudioError::io, std::move(error)};
  }

  std::string description() const;
  bool operator==(const RecordingError&) const = default;
};

}  // namespace StudioAudio
