#pragma once
// Protects the words of a rebuilt voice: where the rebuilt audio says something other than the
// original recording, the original audio is put back.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "AudioCore/AudioCore.hpp"
#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/StudioSound.hpp"
#include "VezuveVor/words/Transcript.hpp"

namespace StudioAudio::WordGuard {

using Spot = VezuveVor::StudioSound::Rebuild::GuardedSpot;

// Frames at 48 kHz.
inline constexpr std::int64_t matchToleranceFrames = 16800;  // an original word's time, widened both ways
inline constexpr std::int64_t paddingFrames = 2400;          // around a missing word
inline constexpr std::int64_t mergeGapFrames = 19200;        // spots this close become one
inline constexpr std::int64_t defaultCrossfadeFrames = 720;

// The spots where an original word has no rebuilt word with the same key near its time, sorted
// by start and merged. Rebuilt words that match no original word make no spot. Takes time
// linear in the words (a window over time) and does not depend on the machine's locale.
std::vector<Spot> diff(std::span<const VezuveVor::Transcript::Word> original,
                       std::span<const VezuveVor::Transcript::Word> rebuilt, const VezuveVor::EntityID& source);

// Writes `destination` as a one-channel WAV of the rebuilt audio's length: the rebuilt audio,
// with the original's inside the spots, faded in and out over `crossfadeFrames` (at least 1) along
// a raised cosine. Past the original's end the rebuilt audio is used even inside spots. The
// destination changes only by the final rename.
std::expected<void, AudioCore::AudioError> splice(const std::filesystem::path& original,
                                                  const std::filesystem::path& rebuilt, std::span<const Spot> spots,
                                                  const std::filesystem::path& destination,
                                                  std::int64_t crossfadeFrames);

// The key two words are compared by: folded case and diacritics, only letters, marks and numbers.
std::string normalize(std::string_view text);
// Spots sorted by start (equal starts in their order), those within `mergeGapFrames` joined.
std::vector<Spot> merge(std::vector<Spot> spots);
// How much of the original frame `at` takes (0 to 1), for spots sorted by start and a crossfade
// of at least 1.
double originalWeight(std::int64_t at, std::span<const Spot> sorted, std::int64_t crossfade);

}  // namespace StudioAudio::WordGuard
