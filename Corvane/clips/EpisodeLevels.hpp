#pragma once

#include <AudioCore/AudioCore.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace Corvane {

// The loudness behind the episode video's bars: one level (0 to 1) per sixtieth of a second of
// a whole episode, read one second at a time so an hour costs only its levels.
struct EpisodeLevels {
  // Why a file gave no levels: the audio reader's error, or nothing when it could not be read in
  // whole frames.
  struct Unreadable {
    std::optional<AudioCore::AudioError> audio;
    bool cancelled = false;
    friend bool operator==(const Unreadable&, const Unreadable&) = default;
  };

  // Samples are decoded as 48 kHz floats (whatever the file's rate), so a window is 800 frames.
  static constexpr std::int64_t window = 800;
  static constexpr std::int64_t windowsPerBuffer = 60;

  // The file's levels; a stop request ends it at the next second. Blocks: call it off the main
  // thread.
  static std::expected<std::vector<float>, Unreadable> read(const std::filesystem::path& file,
                                                            std::stop_token stop = {});
  // One buffer of interleaved frames cut into windows from its start (the last may be shorter),
  // each window's mean square over all channels as a level: -54 dB or below is 0, -6 dB or above 1.
  static void append(std::vector<float>& levels, std::span<const float> samples, int channels);
};

}  // namespace Corvane
