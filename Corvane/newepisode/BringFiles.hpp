#pragma once

#include "Bringing.hpp"

#include "AudioCore/AudioCore.hpp"
#include "StudioAudio/import/RecordingInfo.hpp"
#include "VezuveVor/base/DocumentError.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/Source.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/timeline/LineUp.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

namespace Corvane::BringFiles {

// Why bringing files into a draft failed.
struct Failure {
  enum class Kind { cancelled, tooLong, audio, document, other };
  Kind kind = Kind::other;
  AudioCore::AudioError audio = AudioCore::AudioError::io;
  VezuveVor::DocumentError::Kind document{};
};

inline constexpr double longest = 14400;   // seconds: four hours
inline constexpr std::int64_t drift = 24;  // frames a copy may drift before it is made again

using Progress = std::function<void(double)>;

// The Bringing with what the readable files share: the longest length, the one rate, the one origin.
Bringing described(Bringing bringing, const std::vector<std::optional<StudioAudio::RecordingInfo>>& infos);
// Each file's share of the copy progress: by length when every length is known, else equal.
std::vector<double> shares(const std::vector<std::optional<double>>& seconds);
// Imports every file into the package in order; progress goes from 0 to `span`.
std::expected<std::vector<VezuveVor::Source>, Failure> copy(const std::vector<std::filesystem::path>& files,
                                                            const VezuveVor::EpisodePackage& package,
                                                            const std::vector<double>& shares, double span,
                                                            const Progress& progress, std::stop_token stop);
// Lines the copies up on one clock, importing again those whose speed drifts 24 frames or
// more over their length (and deleting the first copies); gives one placement per file.
std::expected<std::vector<VezuveVor::LineUp::Placed>, Failure> lineUp(const std::vector<std::filesystem::path>& files,
                                                                      std::vector<VezuveVor::Source>& sources,
                                                                      const VezuveVor::EpisodePackage& package,
                                                                      const Progress& progress, std::stop_token stop);
// The episode with the source on voice track `index` as one take starting at `start`: the
// episode's own voice tracks while they are free, new ones after them; a track without a name
// takes the file's (its name without the extension).
std::expected<VezuveVor::Episode, Failure> adding(const VezuveVor::Episode& episode, const VezuveVor::Source& source,
                                                  std::size_t index, std::int64_t start);

}  // namespace Corvane::BringFiles
