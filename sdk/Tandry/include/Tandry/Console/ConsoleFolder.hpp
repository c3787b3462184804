#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tandry {

// The debug console's folder for a name (the project's host): the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share; the temporary folder without a home), "TandryConsole",
// then the name made safe, or "default" without one. Nothing is made on disk.
std::string consoleFolder(const std::optional<std::string>& name);
// Letters, marks, numbers, "-" and "." stay; every other character becomes "_".
std::string safeFolderName(std::string_view name);

}  // namespace Tandry
