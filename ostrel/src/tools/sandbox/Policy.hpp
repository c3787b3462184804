#pragma once
// What the shell commands of one turn may read, write and reach.
#include "util/Env.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::sandbox {

struct Policy {
  std::filesystem::path folder;                  // the work folder: writable; every file tool works in it
  std::vector<std::filesystem::path> hidden;     // not readable, with everything below
  std::vector<std::filesystem::path> writable;   // writable besides the work folder
  bool network = false;                          // commands may use the network

  // The policy of a session's turn: the person's secret places under HOME (the fixed list and
  // their Linux counterparts) and the engine's data folder hidden; the user's cache folder and
  // /tmp writable (/tmp as a private one).
  static Policy forSession(const std::filesystem::path& folder, const util::Env& env,
                           const std::filesystem::path& dataDir, bool network);
};

// The home-relative places a command never reads, in their order.
const std::vector<std::string>& hiddenInHome();

}  // namespace ostrel::sandbox
