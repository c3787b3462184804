#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/types.h>

#include "VezuveVor/base/Folder.hpp"

namespace VezuveVor {

struct EpisodePackage;

// The hidden folders a run keeps in a library while it works (a package being made, an import
// being converted), named ".corvane-" + purpose + "-" + process id + "-" + random, and the
// sweep that removes what runs that are no longer going left behind.
namespace RunFolders {

// Makes a fresh run folder in `library` with `mode` (less the umask); its name.
std::expected<std::string, std::error_code> make(const Folder& library, std::string_view purpose, mode_t mode);
// The process id in a run folder's name; nothing for any other name.
std::optional<long> owner(std::string_view name);
// Whether the process is still running (a process of another user counts as running).
bool isGoing(long pid);
// Removes the run folder `name` of `library` with everything in it.
void remove(const Folder& library, std::string_view name);

// Removes the run folders of `library` whose runs are no longer going.
void sweepLibrary(const std::filesystem::path& library);
// Removes the temporary files of durable writes that runs no longer going left in the package
// folder and its "transcripts" and "sound" folders.
void sweepPackage(const EpisodePackage& package);

}  // namespace RunFolders

}  // namespace VezuveVor
