/*
 * Writes given content to a file below the work folder, making the missing parent folders first.
 * Refusals for missing arguments, paths outside, git's protected places and folders all come
 * before the first change to the disk.
 */
#include "tools/files/FileIo.hpp"
#include "tools/files/FileTools.hpp"
#include "tools/files/Arguments.hpp"
#include "tools/Texts.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace ostrel::files {

namespace msg = ::ostrel::tools::text;

using event::ToolOutput;

ToolOutput write(const fs::path& folder, const nlohmann::json& args, const std::vector<fs::path>& hidden) {
  auto given = text(args, {"path", "file_path", "file", "filename"});
  if (!given) return ToolOutput::failure(std::string(msg::writeNeedsPath));
  auto content = text(args, {"content", "contents", "text"});
  if (!content) return ToolOutput::failure(std::string(msg::writeNeedsContent));
  auto resolved = resolve(folder, *given, hidden);
  if (!resolved) return ToolOutput::failure(resolved.error());
  if (keptFromWrites(folder, *resolved)) return ToolOutput::failure(msg::fill(msg::gitsOwn, {*given}));
  // An open that fails is no error here, since the file usually need not exist yet; a real
  // obstacle shows up again in the steps below.
  if (auto fd = openBeneath(folder, *resolved, O_PATH); fd) {
    struct stat st {};
    if (::fstat(fd->get(), &st) == 0 && S_ISDIR(st.st_mode))
      return ToolOutput::failure(msg::fill(msg::isFolder, {*given}));
  }
  // Catches the work folder itself even when the probe above failed; its parent would lie outside
  // and fail below with a misleading reason.
  if (*resolved == folder) return ToolOutput::failure(msg::fill(msg::isFolder, {*given}));
  if (auto made = makeFoldersBeneath(folder, resolved->parent_path()); !made)
    return ToolOutput::failure(msg::fill(msg::folderNotMade, {*given, errorText(made.error())}));
  // Runs after the parents exist. A failure here leaves the folders just made in place.
  if (auto written = writeWhole(folder, *resolved, *content); !written)
    return ToolOutput::failure(msg::fill(msg::couldNotWrite, {*given, errorText(written.error())}));
  return ToolOutput::ok(msg::fill(msg::wrote, {shown(folder, *resolved), std::to_string(content->size())}));
}

}  // namespace ostrel::files
