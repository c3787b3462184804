#include "LibraryScan.hpp"

#include "VezuveVor/package/EpisodePackage.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace Corvane {

namespace {

// The content-modification time of the package's document in whole seconds, or 0.
std::int64_t modifiedTime(const std::filesystem::path& document) {
  struct stat facts {};
  if (::stat(document.c_str(), &facts) != 0) return 0;
  return static_cast<std::int64_t>(facts.st_mtim.tv_sec);
}

}  // namespace

std::expected<QList<LibrarySummary>, LibraryError> scanLibrary(const QString& folder) {
  namespace fs = std::filesystem;
  const fs::path root = folder.toStdString();
  std::error_code error;
  if (!fs::exists(fs::symlink_status(root, error))) return QList<LibrarySummary>{};
  fs::directory_iterator entries(root, error);
  if (error) return std::unexpected(LibraryError::folderUnavailable);

  struct Found {
    std::string path;
    LibrarySummary row;
  };
  std::vector<Found> found;
  const std::string extension = "." + std::string(VezuveVor::EpisodePackage::pathExtension);
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) return std::unexpected(LibraryError::folderUnavailable);
    const fs::path& path = entries->path();
    if (path.extension() != extension) continue;
    const VezuveVor::EpisodePackage package{path};
    auto episode = package.read();
    if (!episode) continue;
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path.string()));
    found.push_back({path.string(), LibrarySummary::of(*episode, std::move(url), modifiedTime(package.document()))});
  }
  std::ranges::stable_sort(found, [](const Found& a, const Found& b) {
    if (a.row.created != b.row.created) return a.row.created > b.row.created;
    return a.path > b.path;
  });
  QList<LibrarySummary> rows;
  rows.reserve(static_cast<qsizetype>(found.size()));
  for (auto& each : found) rows.append(std::move(each.row));
  return rows;
}

}  // namespace Corvane
