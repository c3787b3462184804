#pragma once
#include <string>
#include <system_error>

#include "AudioCore/AudioCore.hpp"

namespace StudioAudio {

// Why bringing a file into a package failed: the importer's error, a file-system error of the
// temporary folder, copy or move, or the caller's stop.
struct ImportError {
  enum class Kind { audio, files, cancelled };

  Kind kind;
  AudioCore::AudioError audio = AudioCore::AudioError::io;
  std::error_code files;

  static ImportError fromAudio(AudioCore::AudioError error) { return {Kind::audio, error, {}}; }
  static ImportError fromFiles(std::error_code error) { return {Kind::files, AudioCore::AudioError::io, error}; }
  static ImportError cancel() { return {Kind::cancelled}; }

  std::string description() const;
  bool operator==(const ImportError&) const = default;
};

}  // namespace StudioAudio
