#pragma once

#include "SoundLibrary.hpp"

#include <QList>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace Corvane::TestEpisode {

// One hour of frames at 48 kHz: the length of every voice track of the test episode.
inline constexpr std::int64_t hour = 172'800'000;

// The synthetic test episode "Test episode.corvane" in `folder`: three voice tracks of eight takes
// each cut from one hour of speech-like sound, all speaking at once; four looping music beds and
// twelve effects of the starter sounds given; twenty cuts. A readable package already there is
// reused unchanged. The package is built in a folder beside its place and moved there whole once
// complete, so a build cut short is never taken for a test episode. `length` scales every time
// of the episode (an hour unless tests ask for less; a multiple of 7,200). Gives the package
// folder, or why it could not be made.
std::expected<std::filesystem::path, std::string> make(const std::filesystem::path& folder,
                                                       const QList<SoundLibrary::Sound>& sounds,
                                                       std::int64_t length = hour);

// Writes `frames` frames of the synthetic voice as mono WAV: phrases of 6 to 19 syllables after
// pauses, from a fixed seed, so every file of one length is the same.
std::expected<void, std::string> writeVoice(const std::filesystem::path& file, std::int64_t frames);

}  // namespace Corvane::TestEpisode
