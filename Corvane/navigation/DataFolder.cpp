#include "DataFolder.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Corvane::DataFolder {

namespace {

fs::path pathOf(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

// Moves each entry of `from` into `to` that `to` lacks and merges the folders both hold; true
// when `from` was emptied and removed.
bool merge(const fs::path& from, const fs::path& to) {
  std::error_code error;
  bool whole = true;
  fs::directory_iterator entries(from, error);
  if (error) return false;
  for (const fs::directory_entry& entry : entries) {
    const fs::path target = to / entry.path().filename();
    const fs::file_status there = fs::symlink_status(target, error);
    if (!fs::exists(there)) {
      fs::rename(entry.path(), target, error);
      whole = !error && whole;
    } else if (fs::is_directory(there) && entry.is_directory(error) && !entry.is_symlink(error)) {
      whole = merge(entry.path(), target) && whole;
    } else {
      whole = false;  // both hold it: the one in use is kept, the old one stays where it was
    }
  }
  return whole && fs::remove(from, error) && !error;
}

}  // namespace

QString older(const QString& folder) { return QFileInfo(folder).dir().filePath(QStringLiteral("Corvane")); }

bool bringIn(const QString& old, const QString& folder) {
  const fs::path from = pathOf(old), to = pathOf(folder);
  std::error_code error;
  if (!fs::exists(fs::symlink_status(from, error))) return true;
  if (fs::equivalent(from, to, error)) return true;
  if (!fs::is_directory(from, error)) return false;
  if (!fs::exists(fs::symlink_status(to, error))) {
    fs::create_directories(to.parent_path(), error);
    fs::rename(from, to, error);
    return !error;
  }
  if (!fs::is_directory(to, error)) return false;
  return merge(from, to);
}

bool drop(const QString& old, const QString& folder) {
  const fs::path gone = pathOf(old);
  std::error_code error;
  if (!fs::exists(fs::symlink_status(gone, error))) return true;
  if (fs::equivalent(gone, pathOf(folder), error)) return true;
  fs::remove_all(gone, error);
  return !error;
}

}  // namespace Corvane::DataFolder
