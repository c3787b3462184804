#pragma once
// Texts of this module that users read.
#include <array>
#include <string_view>
#include <utility>

#include "AudioCore/AudioCore.hpp"

namespace StudioAudio::Texts {

// Recording applications named by a file's metadata: (fragment of the lower-cased text, name
// shown), tested in this order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 14> recordingApps{{
    {"garageband", "GarageBand"},
    {"logic pro", "Logic Pro"},
    {"voicememos", "Voice Memos"},
    {"voice memos", "Voice Memos"},
    {"riverside", "Riverside"},
    {"zoom", "Zoom"},
    {"audacity", "Audacity"},
    {"audio hijack", "Audio Hijack"},
    {"hindenburg", "Hindenburg"},
    {"ferrite", "Ferrite"},
    {"descript", "Descript"},
    {"audition", "Audition"},
    {"reaper", "REAPER"},
    {"squadcast", "SquadCast"},
}};

// The words of errors in logs and developer tools, by the engine's error.
inline constexpr std::string_view audioIo = "a file cannot be read or written";
inline constexpr std::string_view audioFormat = "not audio that can be read";
inline constexpr std::string_view audioDevice = "the audio device failed";
inline constexpr std::string_view audioArgument = "a value is out of range";
inline constexpr std::string_view audioState = "the audio job is in the wrong state";
inline constexpr std::string_view audioPermission = "access was refused";
inline constexpr std::string_view words(AudioCore::AudioError error) {
  switch (error) {
    case AudioCore::AudioError::io:
      return audioIo;
    case AudioCore::AudioError::format:
      return audioFormat;
    case AudioCore::AudioError::device:
      return audioDevice;
    case AudioCore::AudioError::argument:
      return audioArgument;
    case AudioCore::AudioError::state:
      return audioState;
    case AudioCore::AudioError::permission:
      return audioPermission;
  }
  return audioIo;
}
// ... and by the studio's own.
inline constexpr std::string_view sourceMissing = "the recording of source %s cannot be opened";
inline constexpr std::string_view fileUnwritable = " cannot be written: its folder is missing or not writable";
inline constexpr std::string_view sourceUnreadable = "a recording could not be read";
inline constexpr std::string_view targetMissed = "the loudness target was missed (%.2f LUFS, %.2f dBTP)";
inline constexpr std::string_view nothingToExport = "nothing to export";
inline constexpr std::string_view cancelled = "cancelled";

// The "Exports" folder of the library.
inline constexpr std::string_view exportsFolder = "Exports";

}  // namespace StudioAudio::Texts
