#pragma once
#include <string>
#include <system_error>

#include "AudioCore/AudioCore.hpp"

namespace StudioAudio {

// Why bringing a file into a package failed: the importer's error, a file-system error of the
// temporary folder, copy or move, a package folder that leads out of the package, or the
// caller's stop.
struct ImportError {
  enum class Kind { audio, files, cancelled, outside };

  Kind kind;
  AudioCore::AudioError audio = AudioCore::AudioError::io;
  std::error_code files;
  std::string path;  // outside: the package-relative path refused

  static ImportError fromAudio(AudioCore::AudioError error) { return {Kind::audio, error, {}}; }
  static ImportError fromFiles(std::error_code error) { return {Kind::files, AudioCore::AudioError::io, error}; }
  static ImportError cancel() { return {Kind::cancelled}; }
  static ImportError outside(std::string path) {
    return {Kind::outside, AudioCore::AudioError::io, {}, std::move(path)};
  }

  std::string description() const;
  bool operator==(const ImportError&) const = default;
};

}  // namespace StudioAudio
