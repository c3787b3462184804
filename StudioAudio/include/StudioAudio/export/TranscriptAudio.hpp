#pragma once
// The small copy of a source sent to the hosted transcription and voice rebuild: mono AAC at
// 64 kbps in an M4A file.
#include <expected>
#include <filesystem>
#include <functional>

#include "AudioCore/AudioCore.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/document/Source.hpp"

namespace StudioAudio::TranscriptAudio {

inline constexpr std::uint32_t bitrate = 64000;

// Replaces whatever is at `destination`; on any failure nothing is left there. Stereo is mixed
// as (left + right) x 0.5. Progress is reported every 524,288 frames written.
std::expected<void, AudioCore::AudioError> write(const VezuveVor::Source& source,
                                                 const VezuveVor::EpisodePackage& package,
                                                 const std::filesystem::path& destination,
                                                 const std::function<void(double)>& progress = {});

}  // namespace StudioAudio::TranscriptAudio
