/*
 * Lists the direct entries of one folder, one per line. The path is resolved and opened first, and
 * the open descriptor then serves both readdir and fstatat. Names are gathered completely before
 * they are sorted and cut to listEntries.
 */
#include "tools/files/FileTools.hpp"
#include "tools/files/Arguments.hpp"
#include "tools/files/Paths.hpp"
#include "tools/Texts.hpp"
#include "util/Text.hpp"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace ostrel::files {

namespace msg = ::ostrel::tools::text;

using event::ToolOutput;

ToolOutput list(const fs::path& folder, const nlohmann::json& args, const std::vector<fs::path>& hidden) {
  std::string given = text(args, {"path", "file_path", "file", "filename"}).value_or(".");
  auto resolved = resolve(folder, given, hidden);
  if (!resolved) return ToolOutput::failure(resolved.error());
  auto fd = openBeneath(folder, *resolved, O_RDONLY | O_DIRECTORY);
  if (!fd) return ToolOutput::failure(msg::fill(msg::notAFolder, {given}));
  DIR* dir = ::fdopendir(fd->get());
  if (!dir) return ToolOutput::failure(msg::fill(msg::notAFolder, {given}));
  // fdopendir takes over the descriptor just on success, so the release comes after the check;
  // dirFd stays usable until closedir.
  int dirFd = fd->release();  // owned by dir now

  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = entry->d_type == DT_DIR;
    // Some file systems do not report the type. Links are not followed, so a link to a folder is
    // listed without a slash.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) isFolder = S_ISDIR(st.st_mode);
    }
    // A .git that is a file stays in the list.
    if (isFolder && name == ".git") continue;
    name = util::lossyUtf8(name);
    if (isFolder) name += '/';
    names.push_back(std::move(name));
  }
  ::closedir(dir);

  // Sorted before the cut, so the names kept do not depend on readdir's order. The slash takes
  // part: "a.txt" comes before "a/".
  std::sort(names.begin(), names.end());
  std::size_t dropped = 0;
  if (names.size() > listEntries) {
    // 620 names keep 500 and report "… and 120 more".
    dropped = names.size() - listEntries;
    names.resize(listEntries);
  }
  if (names.empty()) return ToolOutput::ok(std::string(msg::empty));
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += '\n';
    out += names[i];
  }
  if (dropped) out += msg::fill(msg::andMore, {std::to_string(dropped)});
  return ToolOutput::ok(std::move(out));
}

}  // namespace ostrel::files
