#pragma once
// The voice regions of an episode's sources (where someone speaks, in 48 kHz frames), kept per
// source in "peaks/" + id + ".voice": "CVVA", the count n, then n (start, end) pairs, every
// integer a signed 64-bit little-endian value. A file that decodes is used as it is; a missing,
// short, foreign or damaged one is computed again from the audio and rewritten durably.
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/VoiceRegions.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

namespace StudioAudio::VoiceActivity {

using Regions = std::vector<AudioCore::FrameRange>;

inline constexpr std::array<char, 4> magic{'C', 'V', 'V', 'A'};

// "peaks/" + id + ".voice", relative to the package; nothing for an id that is no file name.
std::optional<std::string> cacheFile(const VezuveVor::EntityID& source);

// The cached regions, or those found in the source's audio (an unopenable or unreadable audio
// file gives its error; an id or path that cannot be a package file gives `argument`). A failed
// cache write is not reported: the regions are still given.
std::expected<Regions, AudioCore::AudioError> regions(const VezuveVor::Source& source,
                                                      const VezuveVor::EpisodePackage& package);

// The regions of every source a take uses, in the episode's order; a source whose regions fail
// has no entry. Sources used by no take are never looked at.
std::map<VezuveVor::EntityID, Regions> all(const VezuveVor::Episode& episode, const VezuveVor::EpisodePackage& package);

std::string encode(const Regions& regions);
// Nothing unless the bytes are exactly one cache file whose ranges have start >= 0 and end >= start.
std::optional<Regions> decode(std::string_view bytes);

}  // namespace StudioAudio::VoiceActivity
