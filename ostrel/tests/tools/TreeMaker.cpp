#include "TreeMaker.hpp"

#include <array>
#include <cstdio>
#include <fstream>

namespace ostrel::testing {
namespace {

struct Random {
  std::uint32_t state;
  std::uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[next() % items.size()];
  }
};

void put(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string capture(const std::string& commandLine) {
  std::string out;
  FILE* pipe = ::popen(commandLine.c_str(), "r");
  if (!pipe) return out;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::vector<std::string> makeTree(const std::filesystem::path& root, const TreeShape& shape) {
  Random random{shape.seed};
  const std::vector<std::string> folderNames = {"src", "build",        "docs", "cache", ".hidden-dir", ".config",
                                                "sub", "node_modules", "lib",  "a b",   "out",         "kept"};
  const std::vector<std::string> stems = {"main", "util",  "notes",    "keep", "ax", "bx",      "README",
                                          ".env", "#hash", "top-only", "data", "z",  "é-accent"};
  const std::vector<std::string> extensions = {".txt", ".log", ".md", ".o", ".tmp", ".cpp", "", ".excl", ".glob"};
  const std::vector<std::string> ignoreLines = {
      "*.log",    "!keep.log",    "build/",  "/top-only.txt", "docs/**/*.tmp", "**/cache",
      "sub/*.md", "\\#hash.txt",  "[ab]x.o", "?x.cpp",        ".hidden-dir/",  "# a comment",
      "",         "node_modules", "*.o",     "!main.o",       "out/*",         "!out/keep*",
      "lib/**",   "data*   ",     "/src/z",  "*.tmp/",        "**/deep/**"};
  std::vector<std::string> made;
  auto file = [&](const std::string& relative, const std::string& content) {
    if (std::filesystem::is_directory(root / relative)) return;
    put(root / relative, content);
    made.push_back(relative);
  };
  auto ignoreFile = [&](const std::string& folder, const char* name) {
    std::string text;
    int lines = 2 + static_cast<int>(random.next() % 5);
    for (int i = 0; i < lines; ++i) text += random.pick(ignoreLines) + "\n";
    file((folder.empty() ? "" : folder + "/") + name, text);
  };
  std::vector<std::string> level = {""};
  for (int d = 0; d <= shape.depth; ++d) {
    std::vector<std::string> nextLevel;
    for (const auto& folder : level) {
      std::string prefix = folder.empty() ? "" : folder + "/";
      if (random.next() % 3 != 0) ignoreFile(folder, ".gitignore");
      if (shape.dotIgnoreFiles && random.next() % 3 == 0) ignoreFile(folder, ".ignore");
      for (int f = 0; f < shape.filesPerFolder; ++f) {
        std::string name = random.pick(stems) + random.pick(extensions);
        std::string content;
        int lines = 1 + static_cast<int>(random.next() % 6);
        for (int l = 0; l < lines; ++l)
          content += (random.next() % 4 == 0 ? "needle here " : "hay ") + std::to_string(random.next() % 100) + "\n";
        file(prefix + name, content);
      }
      if (d < shape.depth)
        for (int k = 0; k < shape.foldersPerLevel; ++k) {
          std::string name = random.pick(folderNames);
          if (d == 1 && k == 0) name = "deep";
          if (std::filesystem::exists(root / (prefix + name)) && !std::filesystem::is_directory(root / (prefix + name)))
            continue;
          std::filesystem::create_directories(root / (prefix + name));
          nextLevel.push_back(prefix + name);
        }
    }
    level = std::move(nextLevel);
  }
  return made;
}

}  // namespace ostrel::testing
