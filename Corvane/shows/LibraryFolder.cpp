/*
 * Judges whether a folder could hold the library by asking the file system only, and reads or
 * writes the single settings key that names the chosen folder.
 */
#include "LibraryFolder.hpp"

#include <QDir>
#include <QSettings>
#include <filesystem>
#include <system_error>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

const QString key = u"library/folder"_s;

bool writableFolder(const std::filesystem::path& folder) {
  // Adding a file to a folder takes both write and search permission, so both are asked for.
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool LibraryFolder::opens(const QString& folder) {
  namespace fs = std::filesystem;
  if (folder.isEmpty()) return false;
  // Cleaning drops a trailing slash and any "..", so each parent_path() below climbs one real
  // level.
  fs::path path = QDir::cleanPath(QDir(folder).absolutePath()).toStdString();
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) return false;
    fs::directory_iterator listing(path, error);
    return !error && writableFolder(path);
  }
  // Missing: it can be made where its nearest existing parent is a folder that can be written.
  while (path.has_relative_path()) {
    // With only /a present, /a/b/c tries /a/b first, then /a decides. A plain file met on the way
    // up gives false.
    path = path.parent_path();
    const fs::file_status parent = fs::status(path, error);
    if (fs::exists(parent)) return fs::is_directory(parent) && writableFolder(path);
  }
  return false;
}

QString LibraryFolder::chosen(const QSettings* settings, const QString& standard) {
  const QString remembered = settings ? settings->value(key).toString() : QString();
  return remembered.isEmpty() ? standard : remembered;
}

void LibraryFolder::remember(QSettings& settings, const QString& folder) {
  settings.setValue(key, QDir::cleanPath(QDir(folder).absolutePath()));
  settings.sync();
}

}  // namespace Corvane
