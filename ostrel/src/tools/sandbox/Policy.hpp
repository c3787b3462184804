#pragma once
// What the shell commands of one turn may read, write and reach.
#include "util/Env.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::sandbox {

struct Policy {
  std::filesystem::path folder;                 // the work folder: writable; every file tool works in it
  std::vector<std::filesystem::path> hidden;    // not readable, with everything below
  std::vector<std::filesystem::path> writable;  // writable besides the work folder
  bool network = false;                         // commands may use the network

  // The policy of a session's turn: the person's secret places under HOME (the fixed list and
  // their Linux counterparts), the engine's data folder and the folder of the engine's per-turn
  // tool sockets hidden; the user's cache folder and /tmp writable (/tmp as a private one).
  // sockets: where the tool servers make their folders (bridge::socketBase); under /tmp or /run
  // it is private in the sandbox anyway; a folder that holds the work folder keeps its other
  // contents and hides only the engine's own "ostrel-" folders in it.
  static Policy forSession(const std::filesystem::path& folder, const util::Env& env,
                           const std::filesystem::path& dataDir, bool network,
                           const std::filesystem::path& sockets = {});
};

// The home-relative places a command never reads, in their order.
const std::vector<std::string>& hiddenInHome();

}  // namespace ostrel::sandbox
