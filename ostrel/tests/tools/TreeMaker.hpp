#pragma once
// Generated folder trees with ignore files, for comparing the walker and the search tool with
// git and ripgrep. Deterministic: the same seed gives the same tree.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::testing {

struct TreeShape {
  int depth = 3;  // folder levels below the root
  int foldersPerLevel = 3;
  int filesPerFolder = 8;
  bool dotIgnoreFiles = false;  // write .ignore files as well (git does not know them)
  std::uint32_t seed = 7;
};

// Makes the tree below root; gives the relative paths of every file made (ignore files included).
std::vector<std::string> makeTree(const std::filesystem::path& root, const TreeShape& shape);

// Runs a shell command line and gives its standard output.
std::string capture(const std::string& commandLine);

// Single-quotes a text for /bin/sh.
std::string shellQuoted(const std::string& text);

}  // namespace ostrel::testing
