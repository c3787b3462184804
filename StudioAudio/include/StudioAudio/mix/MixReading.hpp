#pragma once
// How the episode sounds as a whole without exporting it: the mix as it plays now (before), as it
// will be once finished for export (after: processed files, gain to the target, limiting at
// -1.2 dBTP), each voice track's loudness in the finished mix, and a 160-bar peak envelope.
#include <expected>
#include <stop_token>
#include <unordered_map>
#include <vector>

#include "StudioAudio/export/ExportError.hpp"
#include "AudioCore/Loudness.hpp"
#include "StudioAudio/mix/MadeSound.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/time/FrameRange.hpp"
#include "VezuveVor/document/StudioSound.hpp"

namespace StudioAudio {

struct MixReading {
  static constexpr int bars = 160;

  AudioCore::Loudness before;
  AudioCore::Loudness after;
  std::unordered_map<VezuveVor::EntityID, double> voices;  // voice track id -> LUFS in the finished mix
  std::vector<double> shape;                               // `bars` values, 0 to 1
  bool operator==(const MixReading&) const = default;
};

inline constexpr double readingCeiling = -1.2;

// Renders the mix several times at once (before, finished, one per voice track), each on its own
// thread with its own engine objects and its meter on another; the first failure stops the others.
// Without processed files the before reading is the finished mix's first pass, and a gain that
// the limiter leaves alone needs no limited pass.
std::expected<MixReading, ExportError> measureMix(const VezuveVor::Episode& episode,
                                                  const VezuveVor::EpisodePackage& package,
                                                  const VezuveVor::VoiceActivity& activity,
                                                  const std::unordered_map<VezuveVor::EntityID, MadeSound>& made,
                                                  std::stop_token stop = {});

// Each voice track's worst floor, widest range and longest echo over its recorded files.
std::expected<std::unordered_map<VezuveVor::EntityID, VezuveVor::StudioSound::Recorded>, ExportError> measureVoices(
    const VezuveVor::Episode& episode, const VezuveVor::EpisodePackage& package, std::stop_token stop = {});

// Every value divided by the largest; zeros when the largest is not above 0.
std::vector<double> shapeBars(const std::vector<float>& peaks);

}  // namespace StudioAudio
