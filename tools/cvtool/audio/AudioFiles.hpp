#pragma once
// Helpers of the file commands: a private temporary folder, work-file names beside a
// target, and the words for engine errors.
#include <filesystem>
#include <string>

#include "AudioCore/AudioCore.hpp"

namespace cvtool_audio {

// "." + name + ".part" beside the target: the work file renamed into place when complete.
inline std::filesystem::path part_beside(const std::filesystem::path& target, const std::string& extra = "") {
  return target.parent_path() / ("." + target.filename().string() + extra + ".part");
}

inline const char* describe(AudioCore::AudioError e) {
  switch (e) {
    case AudioCore::AudioError::io:
      return "cannot read or write the file";
    case AudioCore::AudioError::format:
      return "not an audio file this tool reads";
    case AudioCore::AudioError::device:
      return "the audio engine could not start";
    case AudioCore::AudioError::argument:
      return "a value is out of range";
    case AudioCore::AudioError::state:
      return "the job is in the wrong state";
    case AudioCore::AudioError::permission:
      return "access was refused";
  }
  return "failed";
}

// The words for a writer that did not open on its destination: an input/output failure there is
// a file that cannot be created.
inline const char* describe_open(AudioCore::AudioError e) {
  return e == AudioCore::AudioError::io ? "cannot be written here (is the folder there and yours to write in?)"
                                        : describe(e);
}

// A fresh private folder under the temporary directory, removed with the object.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder();
  ~ScratchFolder();
};

}  // namespace cvtool_audio
