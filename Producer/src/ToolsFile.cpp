/*
 * Writes bytes to a new file that only the current user can read, and removes it when its
 * ToolsFile object ends. The folder is the user's runtime directory if that is private, otherwise
 * one of its own under the temporary path.
 */
#include "Producer/ToolsFile.hpp"

#include <QDir>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Producer {

namespace {

// A folder of the current user's that no one else may enter, and not a symbolic link.
bool privateFolder(const QByteArray& path) {
  struct stat info {};
  // lstat() does not follow a link, so a link to a folder fails S_ISDIR. Mode 0700 passes; 0750
  // leaves 050 after the mask and fails.
  return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0;
}

std::expected<QString, QString> folderFor(const Environment& environment) {
  QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
  if (QDir::isAbsolutePath(runtime) && privateFolder(QFile::encodeName(runtime))) return runtime;
  QString own = QDir(QDir::tempPath()).filePath(QStringLiteral("corvane-%1").arg(::geteuid()));
  QByteArray native = QFile::encodeName(own);
  // An existing folder is accepted here because the check below decides whether it is really
  // private.
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
  if (!privateFolder(native)) return std::unexpected(QStringLiteral("%1 is not a private folder.").arg(own));
  return own;
}

}  // namespace

std::expected<ToolsFile, QString> ToolsFile::create(const QByteArray& bytes, const Environment& environment) {
  auto folder = folderFor(environment);
  if (!folder) return std::unexpected(folder.error());
  QString path = QDir(*folder).filePath(QStringLiteral("corvane-tools-") +
                                        QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".json"));
  QByteArray native = QFile::encodeName(path);
  // O_EXCL makes the call fail if the name exists, so no earlier file is overwritten.
  int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
  ToolsFile file(path);  // removed again if writing fails
  qsizetype done = 0;
  // write() may take only a part: of 5000 bytes it may store 4096, and the next round writes the
  // other 904.
  while (done < bytes.size()) {
    ssize_t wrote = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // Saved first, since close() may change errno.
      int error = errno;
      ::close(fd);
      return std::unexpected(QString::fromLocal8Bit(std::strerror(error)));
    }
    done += wrote;
  }
  if (::close(fd) != 0) return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
  return file;
}

ToolsFile& ToolsFile::operator=(ToolsFile&& other) noexcept {
  if (this != &other) {
    if (!path_.isEmpty()) ::unlink(QFile::encodeName(path_).constData());
    path_ = std::move(other.path_);
    // Cleared so that the moved-from object does not delete the file its new owner holds.
    other.path_.clear();
  }
  return *this;
}

ToolsFile::~ToolsFile() {
  if (!path_.isEmpty()) ::unlink(QFile::encodeName(path_).constData());
}

}  // namespace Producer
