#include "VezuveVor/base/DurableWrite.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace VezuveVor {

namespace {

unsigned secureUnsigned() {
  unsigned value = 0;
  while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    if (errno != EINTR) break;  // without a random source the process id still separates writers
  }
  return value;
}

} // namespace

const FileCalls& FileCalls::system() {
  static const FileCalls calls{
      .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      .write = [](int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); },
      // On Linux fsync already asks the device to flush its cache; there is no separate
      // "full" flush to try first.
      .sync = [](int fd) { return ::fsync(fd); },
      .close = [](int fd) { return ::close(fd); },
      .rename = [](const char* from, const char* to) { return ::rename(from, to); },
      .unlink = [](const char* path) { return ::unlink(path); },
      .random = &secureUnsigned,
  };
  return calls;
}

std::expected<void, DocumentError> writeDurably(std::string_view bytes, const std::filesystem::path& target,
                                                const FileCalls& calls) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::filesystem::path temporary =
      folder / (target.filename().string() + "." + std::to_string(::getpid()) + "." + std::to_string(calls.random()));

  int fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(DocumentError::io(errno));

  auto fail = [&](int error) {
    calls.close(fd);
    calls.unlink(temporary.c_str());
    return std::unexpected(DocumentError::io(error));
  };

  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) return fail(EIO);  // a write that makes no progress would loop for ever
    written += static_cast<std::size_t>(n);
  }
  if (calls.sync(fd) != 0) return fail(errno);
  if (calls.close(fd) != 0) {
    int error = errno;
    calls.unlink(temporary.c_str());
    return std::unexpected(DocumentError::io(error));
  }
  if (calls.rename(temporary.c_str(), target.c_str()) != 0) {
    int error = errno;
    calls.unlink(temporary.c_str());
    return std::unexpected(DocumentError::io(error));
  }
  int folderFd = calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (folderFd >= 0) {
    calls.sync(folderFd);
    calls.close(folderFd);
  }
  return {};
}

} // namespace VezuveVor
