#pragma once

#include <AudioCore/AudioCore.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace Corvane {

// The sound of one clip in memory while its video is written: interleaved float samples with
// short fades at both ends, and a loudness level (0 to 1) for every sixtieth of a second, which
// the sound bars are drawn from.
struct ClipSound {
  std::vector<float> samples;  // interleaved by channel, faded
  int channels = 0;
  double rate = 0;
  std::vector<float> levels;

  // Why a file gave no clip sound: the audio reader's error, or nothing when it read but held no
  // samples (unreadable).
  struct Unreadable {
    std::optional<AudioCore::AudioError> audio;
    friend bool operator==(const Unreadable&, const Unreadable&) = default;
  };

  // Reads a whole (short) file as 48 kHz floats; an empty file is unreadable. Blocks: call it off
  // the main thread.
  static std::expected<ClipSound, Unreadable> read(const std::filesystem::path& file);
  // A fade-in of 30 ms and a fade-out of 200 ms, the smaller gain winning where they overlap.
  static void fade(std::span<float> samples, int channels, double rate);
  // One level per sixtieth of a second: the window's mean square in dB, -54 dBFS as 0 and -6 as 1.
  static std::vector<float> levelsOf(std::span<const float> samples, int channels, double rate);
};

}  // namespace Corvane
