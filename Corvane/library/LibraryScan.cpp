#include "LibraryScan.hpp"

#include "VezuveVor/package/EpisodePackage.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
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
  // Reading is mostly decoding documents: a few packages at once, each into its own place.
  std::vector<std::optional<Found>> read(packages.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    std::string bytes;  // each document's bytes, in one buffer for all the packages this thread reads
    for (std::size_t i; (i = next.fetch_add(1)) < packages.size();) {
      const fs::path& path = packages[i];
      const VezuveVor::EpisodePackage package{path};
      std::int64_t modified = 0;
      auto episode = package.read(bytes, &modified);
      if (!episode) continue;
      QUrl url = QUrl::fromLocalFile(QString::fromStdString(path.native()));
      read[i] = Found{path.native(), LibrarySummary::of(*episode, std::move(url), modified)};
    }
  };
  // One helper: a third and a fourth thread took a quarter off the time and added three fifths
  // to the processor time, as the readers wait on memory together.
  const std::size_t helpers =
      std::min<std::size_t>({packages.size() / 8, std::max(1u, std::thread::hardware_concurrency()) - 1, 1});
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < helpers; ++i) {
      // A thread the system refuses leaves its share to the others.
      try {
        threads.emplace_back(work);
      } catch (const std::system_error&) {
        break;
      }
    }
    work();
  }
  std::vector<Found> found;
  found.reserve(read.size());
  for (auto& each : read)
    if (each) found.push_back(std::move(*each));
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
