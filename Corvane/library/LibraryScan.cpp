#include "LibraryScan.hpp"

#include "VezuveVor/package/EpisodePackage.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace Corvane {

std::expected<QList<LibrarySummary>, LibraryError> scanLibrary(const QString& folder) {
  namespace fs = std::filesystem;
  const fs::path root = folder.toStdString();
  std::error_code error;
  if (!fs::exists(fs::symlink_status(root, error))) return QList<LibrarySummary>{};
  fs::directory_iterator entries(root, error);
  if (error) return std::unexpected(LibraryError::folderUnavailable);

  const std::string extension = "." + std::string(VezuveVor::EpisodePackage::pathExtension);
  std::vector<fs::path> packages;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) return std::unexpected(LibraryError::folderUnavailable);
    if (entries->path().extension() == extension) packages.push_back(entries->path());
  }

  struct Found {
    std::string path;
    LibrarySummary row;
  };
  // One thread: a second took a fifth off the time and added a third to the processor time, as
  // the two readers wait on memory together.
  std::vector<Found> found;
  found.reserve(packages.size());
  std::string bytes;  // each document's bytes, in one buffer for every package
  for (const fs::path& path : packages) {
    const VezuveVor::EpisodePackage package{path};
    std::int64_t modified = 0;
    auto episode = package.read(bytes, &modified);
    if (!episode) continue;
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path.native()));
    found.push_back(Found{path.native(), LibrarySummary::of(*episode, std::move(url), modified)});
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
