#pragma once
// Brings an outside audio or video file into an episode package as a new source: a 48 kHz
// float CAF take with its peaks file and, for a movie, a copy of the movie. Everything is made in
// a private temporary folder on the package's volume and reaches the package by moves at the
// end, so a failed or stopped import leaves the package as it was.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "StudioAudio/import/ImportError.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/document/Source.hpp"

namespace StudioAudio {

inline constexpr std::int64_t importStepFrames = 65536;

// Returns the new source for the caller to add to the episode. `speed` goes to the importer
// (resampling to 48000 / speed) and into the video's pace. `progress` gets fractions 0 to 1 on
// the importing thread between steps.
std::expected<VezuveVor::Source, ImportError> importAudio(
    const std::filesystem::path& from, const VezuveVor::EpisodePackage& into, VezuveVor::Source::Kind kind,
    const std::optional<std::string>& name, double speed, bool picture,
    const std::function<void(double)>& progress = {}, std::stop_token stop = {});

// Whether the file carries a picture track with a size (cover art of an audio file does not count).
bool hasPicture(const std::filesystem::path& file);

}  // namespace StudioAudio
