#pragma once

#include "LibraryError.hpp"
#include "LibraryStart.hpp"

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <expected>
#include <filesystem>
#include <map>
#include <optional>

namespace Corvane::EpisodeMaking {

struct Made {
  VezuveVor::EpisodePackage package;
  VezuveVor::Episode episode;
};

// A new package in the folder ("<id>.corvane") for an episode made from the start, with the
// start's intro and outro music placed on its music track. Blocking; any thread.
std::expected<Made, LibraryError> make(const std::filesystem::path& folder, const LibraryStart& start,
                                       std::int64_t created);
// The episode with the intro and outro brought in and placed as clips, or none when no clip
// could be placed. A file that cannot be imported is left out.
std::optional<VezuveVor::Episode> placeMusic(const std::map<Brand::Slot, LibraryMusicFile>& music,
                                             const VezuveVor::EpisodePackage& package,
                                             const VezuveVor::Episode& episode);
// A new private folder for one draft inside the drafts folder of the library (same volume).
std::expected<std::filesystem::path, LibraryError> draftFolder(const std::filesystem::path& library);
// The drafts folder of a library: hidden, beside the packages.
std::filesystem::path draftsOf(const std::filesystem::path& library);
// Moves the package folder into the library folder, never over an existing folder.
std::expected<VezuveVor::EpisodePackage, LibraryError> moveIn(const VezuveVor::EpisodePackage& draft,
                                                              const std::filesystem::path& library);
// Flushes a folder's entries to the disk; nothing is reported.
void flush(const std::filesystem::path& folder);

}  // namespace Corvane::EpisodeMaking
