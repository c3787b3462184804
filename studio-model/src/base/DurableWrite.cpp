/*
 * Replaces a file so that readers see either the old content or the complete new one. The bytes go
 * to a temporary file in the same folder, are synced, and are then renamed over the target. System
 * calls go through a FileCalls table, so a caller can substitute them. The process id in the
 * temporary name can be read back with temporaryWriter.
 */
#include "VezuveVor/base/DurableWrite.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "VezuveVor/base/Folder.hpp"

namespace VezuveVor {

namespace {

unsigned secureUnsigned() {
  unsigned value = 0;
  while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    if (errno != EINTR) break;  // without a random source the process id still separates writers
  }
  return value;
}

// Empty text is refused, so a name with two dots in a row has no valid number between them.
bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

const FileCalls& FileCalls::system() {
  static const FileCalls calls{
      .open = [](int dir, const char* name, int flags, mode_t mode) { return ::openat(dir, name, flags, mode); },
      .write = [](int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); },
      // On Linux fsync already asks the device to flush its cache; there is no separate
      // "full" flush to try first.
      .sync = [](int fd) { return ::fsync(fd); },
      .close = [](int fd) { return ::close(fd); },
      .rename = [](int dir, const char* from, const char* to) { return ::renameat(dir, from, dir, to); },
      .unlink = [](int dir, const char* name) { return ::unlinkat(dir, name, 0); },
      .random = &secureUnsigned,
  };
  return calls;
}

std::expected<void, DocumentError> writeDurably(std::string_view bytes, const Folder& folder, std::string_view name,
                                                const FileCalls& calls) {
  const std::string target(name);
  // Process 4123 writing "a.json" gets a name like "a.json.4123.99". temporaryWriter parses this
  // form, so the two must change together. It shares the target's folder because a rename cannot
  // cross file systems.
  const std::string temporary = target + "." + std::to_string(::getpid()) + "." + std::to_string(calls.random());
  const int dir = folder.fd();

  // O_EXCL also refuses a symbolic link in the temporary file's place.
  int fd = calls.open(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return std::unexpected(DocumentError::io(errno));

  // The error arrives by value, taken from errno before close and unlink can overwrite it.
  auto fail = [&](int error) {
    calls.close(fd);
    calls.unlink(dir, temporary.c_str());
    return std::unexpected(DocumentError::io(error));
  };

  std::size_t written = 0;
  // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (written < bytes.size()) {
    ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) return fail(EIO);  // a write that makes no progress would loop for ever
    written += static_cast<std::size_t>(n);
  }
  // The content must reach the device before the rename; otherwise a crash could leave the
  // target's name on incomplete data.
  if (calls.sync(fd) != 0) return fail(errno);
  // This path does not use fail, which would close the descriptor a second time.
  if (calls.close(fd) != 0) {
    int error = errno;
    calls.unlink(dir, temporary.c_str());
    return std::unexpected(DocumentError::io(error));
  }
  // The rename replaces whatever stands at the target, a link included, without following it.
  if (calls.rename(dir, temporary.c_str(), target.c_str()) != 0) {
    int error = errno;
    calls.unlink(dir, temporary.c_str());
    return std::unexpected(DocumentError::io(error));
  }
  // Syncing the folder makes the rename itself last. This needs a folder opened for reading, as
  // fsync refuses an O_PATH descriptor.
  calls.sync(dir);
  return {};
}

std::expected<void, DocumentError> writeDurably(std::string_view bytes, const std::filesystem::path& target,
                                                const FileCalls& calls) {
  auto folder = Folder::open(target.parent_path());
  if (!folder) return std::unexpected(DocumentError::io(folder.error().value()));
  return writeDurably(bytes, *folder, target.filename().string(), calls);
}

// "a.json.4123.99" gives 4123, while "a.json" gives none because its last piece is not a number.
// ".4123.99" gives none too, as no target name is left. The test for last == 0 also keeps last - 1
// from wrapping round, and a number too large for long is refused.
std::optional<long> temporaryWriter(std::string_view name) {
  std::size_t last = name.rfind('.');
  if (last == std::string_view::npos || last == 0 || !allDigits(name.substr(last + 1))) return std::nullopt;
  std::size_t before = name.rfind('.', last - 1);
  if (before == std::string_view::npos || before == 0) return std::nullopt;
  std::string_view pid = name.substr(before + 1, last - before - 1);
  long value = 0;
  if (!allDigits(pid) || std::from_chars(pid.data(), pid.data() + pid.size(), value).ec != std::errc())
    return std::nullopt;
  return value;
}

}  // namespace VezuveVor
