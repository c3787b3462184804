#pragma once
// Why an export, a file's finishing or a mix reading failed.
#include <filesystem>
#include <string>

#include "AudioCore/AudioCore.hpp"
#include "VezuveVor/base/EntityID.hpp"

namespace StudioAudio {

struct ExportError {
  enum class Kind {
    missingSource,    // a source used by the episode cannot be opened
    outside,          // a file the episode names leads out of the package
    audio,            // a file cannot be written, closed, read back or made
    targetMissed,     // four passes still missed the target or the peak limit
    nothingToExport,  // the episode has no length or is silent
    unreadable,       // the renderer failed to read a source
    cancelled,        // the job was stopped by its caller
  };

  Kind kind;
  VezuveVor::EntityID source;                               // missingSource
  AudioCore::AudioError audio = AudioCore::AudioError::io;  // audio
  double integrated = 0;                                    // targetMissed: the last measurement
  double truePeak = 0;
  std::string path;  // outside: the file as the episode names it; unwritable: the file or folder

  static ExportError missing(VezuveVor::EntityID source) { return {Kind::missingSource, std::move(source)}; }
  static ExportError outsidePackage(std::string path) {
    ExportError error{Kind::outside};
    error.path = std::move(path);
    return error;
  }
  static ExportError audioError(AudioCore::AudioError error) { return {Kind::audio, {}, error}; }
  // A file or folder of the export that cannot be made where it was asked for: an input/output
  // failure that names it.
  static ExportError unwritable(std::string path) {
    ExportError error = audioError(AudioCore::AudioError::io);
    error.path = std::move(path);
    return error;
  }
  // A writer that did not open on file: an input/output failure there is the file that cannot be made.
  static ExportError notOpened(AudioCore::AudioError error, const std::filesystem::path& file) {
    return error == AudioCore::AudioError::io ? unwritable(file.string()) : audioError(error);
  }
  bool isUnwritable() const { return kind == Kind::audio && audio == AudioCore::AudioError::io && !path.empty(); }
  // The same error, naming the file as asked for when it is one that cannot be written.
  ExportError naming(const std::filesystem::path& file) const;
  static ExportError missed(double integrated, double truePeak) {
    return {Kind::targetMissed, {}, AudioCore::AudioError::io, integrated, truePeak};
  }
  static ExportError nothing() { return {Kind::nothingToExport}; }
  static ExportError unreadableSource() { return {Kind::unreadable}; }
  static ExportError cancel() { return {Kind::cancelled}; }

  // For logs and developer tools.
  std::string description() const;

  bool operator==(const ExportError&) const = default;
};

}  // namespace StudioAudio
