#pragma once
// How every cvtool command that takes a package finds it: the folder as given ("PKG/" is PKG),
// checked to be a package, and cleared of the temporary files that ended runs left in it and
// in its library.
#include <filesystem>
#include <optional>
#include <string>

#include "VezuveVor/package/EpisodePackage.hpp"

namespace cvtool {

// The folder a user named, without a trailing "/" or "." component.
std::filesystem::path namedFolder(const std::string& given);

// The package at `given`, or nothing after saying on standard error why it is none.
std::optional<VezuveVor::EpisodePackage> openPackage(const std::string& given);

// Makes `folder` with its missing parents; the folders it made, outermost first.
std::optional<std::vector<std::filesystem::path>> makeFolders(const std::filesystem::path& folder);
// Removes the folders `makeFolders` made, innermost first, where they are still empty.
void removeEmpty(const std::vector<std::filesystem::path>& made);

}  // namespace cvtool
