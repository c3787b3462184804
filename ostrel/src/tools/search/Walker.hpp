#pragma once
// A single-threaded, depth-first, unsorted walk of a folder that leaves out what ignore files
// exclude: ".ignore", ".gitignore", a repository's ".git/info/exclude" and the user's global
// git ignore file, read in the walked folders and in every folder above the starting point,
// inside a repository or not. Hidden entries are walked; entries named ".git" never are, and
// links are not followed.
#include "tools/search/IgnoreFile.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::search {

class Walker {
 public:
  // One plain file found: the folder handle it is in, its name and its absolute path.
  using Visit = std::function<bool(int dirFd, const char* name, const std::string& path)>;

  // anchor: the folder the global file's rules are relative to (the work folder); hidden:
  // absolute paths that are left out with everything below them.
  Walker(std::string anchor, std::optional<std::string> globalIgnore, std::vector<std::string> hidden = {});

  // Walks start (absolute, canonical; a folder or a single file). visit returns false to end
  // the walk early.
  void walk(const std::string& start, const Visit& visit);
  // The same from a handle the caller opened on start (taken over), and for a single file a
  // handle on its folder (borrowed); every further open is one name below a handle, links not
  // followed.
  void walk(const std::string& start, int startFd, int parentFd, const Visit& visit);

 private:
  struct Level {
    std::string base;  // the folder the rules belong to
    std::shared_ptr<const IgnoreFile> ignore, gitignore, exclude;
  };
  bool ignored(const std::string& path, bool isFolder) const;
  void pushLevel(int dirFd, const std::string& base, bool hasIgnore, bool hasGitignore, bool hasGit);
  bool walkFolder(int dirFd, const std::string& path, const Visit& visit);

  bool hidden(const std::string& path) const;

  std::string anchor_;
  std::vector<std::string> hidden_;
  std::shared_ptr<const IgnoreFile> global_;
  std::vector<Level> levels_;
};

// The user's global git ignore file: core.excludesFile from the user's git configuration
// ($XDG_CONFIG_HOME/git/config or ~/.config/git/config, then ~/.gitconfig, the later winning),
// else $XDG_CONFIG_HOME/git/ignore or ~/.config/git/ignore. Nothing without HOME or XDG_CONFIG_HOME.
std::optional<std::string> globalIgnoreFile(std::optional<std::string> home, std::optional<std::string> xdgConfigHome);

}  // namespace ostrel::search
