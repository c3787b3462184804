#pragma once

#include <optional>
#include <set>
#include <string>

namespace Tandry {

// The signing facts of the running process: its application identifier (team prefix, ".",
// bundle identifier), every group it may keep items in, and its bundle identifier or process
// name. Nothing on this system signs processes, so the application states its facts with
// `setProcess` before the SDK's first keychain use; without that it is unsigned.
struct MacSigning {
  std::optional<std::string> applicationIdentifier;
  std::set<std::string> keychainGroups;
  std::string app;

  friend bool operator==(const MacSigning&, const MacSigning&) = default;

  // The facts of this process, fixed on first use. `groups` gains the application identifier.
  static const MacSigning& process();
  // States the facts before first use; false (nothing changed) once they are fixed.
  static bool setProcess(std::optional<std::string> applicationIdentifier, std::set<std::string> groups,
                         std::string app);
  // Facts made as the process's are: the groups with the application identifier added.
  static MacSigning make(std::optional<std::string> applicationIdentifier, std::set<std::string> groups,
                         std::string app);
};

}  // namespace Tandry
