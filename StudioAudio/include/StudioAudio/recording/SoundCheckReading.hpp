#pragma once
// Reads a microphone's sound check: the frames before `settle` are ignored, those from
// `settle` up to `quiet` are the room's tone (noise and hum), the rest is the voice
// (loudness, peak, speech time, echo). Measured on the first channel.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <stop_token>
#include <string>

#include "AudioCore/AudioCore.hpp"
#include "VezuveVor/mix/SoundCheck.hpp"

namespace StudioAudio {

struct SoundCheckError {
  enum class Kind { audio, cancelled };
  Kind kind;
  AudioCore::AudioError audio = AudioCore::AudioError::io;
  bool operator==(const SoundCheckError&) const = default;
};

// Any file the engine's decoder opens. The stop is looked at before each tenth of a second.
std::expected<VezuveVor::SoundCheck, SoundCheckError> readSoundCheck(const std::filesystem::path& file,
                                                                     std::int64_t settle, std::int64_t quiet,
                                                                     const std::string& mic, const std::string& micName,
                                                                     std::stop_token stop = {});

}  // namespace StudioAudio
