/*
 * Opens, creates, reads and lists files relative to an open folder descriptor. Relative opens go
 * through beneath, which makes the kernel refuse paths that leave the folder. A FileHandle owns
 * each descriptor and closes it when destroyed. Failures come back as error codes in the system
 * category, which leadsOutside depends on.
 */
#include "VezuveVor/base/Folder.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace VezuveVor {

namespace fs = std::filesystem;

namespace {

// Call this straight after the failed call, before another one can change errno.
std::error_code lastError() { return std::error_code(errno, std::system_category()); }

// openat2 beneath `dirfd`, retried when interrupted or when a rename elsewhere raced the lookup.
std::expected<FileHandle, std::error_code> beneath(int dirfd, const std::string& relative, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  // openat2 rejects a mode without a creating flag. O_TMPFILE contains the O_DIRECTORY bit, so
  // folder opens also pass this test and must be given mode 0.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  // Absolute paths, and ".." or links that climb out, fail with EXDEV; links that stay inside are
  // still followed.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    long fd = ::syscall(SYS_openat2, dirfd, relative.c_str(), &how, sizeof how);
    if (fd >= 0) return FileHandle(static_cast<int>(fd));
    if (errno != EINTR && errno != EAGAIN) return std::unexpected(lastError());
  }
}

}  // namespace

// The descriptor held so far is closed first, and other gives up its own, so that one number is
// not closed twice.
FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// The path works just while this handle stays open, and it names the descriptor within this
// process.
fs::path FileHandle::path() const { return fs::path("/proc/self/fd") / std::to_string(fd_); }

std::expected<Folder, std::error_code> Folder::open(const fs::path& path) { return opened(path, O_RDONLY); }

// An O_PATH folder can serve as the base for opening entries, but it cannot be synced.
std::expected<Folder, std::error_code> Folder::lookup(const fs::path& path) { return opened(path, O_PATH); }

std::expected<Folder, std::error_code> Folder::opened(const fs::path& path, int access) {
  // The parent path of a bare file name is empty, which here means the current folder.
  int fd = ::open(path.empty() ? "." : path.c_str(), access | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(lastError());
  return Folder(FileHandle(fd), path);
}

std::expected<FileHandle, std::error_code> Folder::openFile(std::string_view relative, int flags, mode_t mode) const {
  return beneath(fd(), std::string(relative), flags, mode);
}

std::expected<Folder, std::error_code> Folder::folder(std::string_view relative, bool make) const {
  if (!make) {
    auto opened = beneath(fd(), std::string(relative), O_RDONLY | O_DIRECTORY, 0);
    if (!opened) return std::unexpected(opened.error());
    return Folder(std::move(*opened), path_ / relative);
  }
  // Reopening "." gives a handle of its own to walk with, and an empty relative path then yields
  // this same folder.
  auto current = beneath(fd(), ".", O_RDONLY | O_DIRECTORY, 0);
  if (!current) return std::unexpected(current.error());
  fs::path shown = path_;
  std::string_view rest = relative;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string part(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    // Doubled slashes and single dots are skipped, so "a//./b" makes a and then b.
    if (part.empty() || part == ".") continue;
    // A folder that already exists is fine, also when another process has just made it. If a plain
    // file has the name, the open below fails.
    if (::mkdirat(current->get(), part.c_str(), 0777) != 0 && errno != EEXIST) return std::unexpected(lastError());
    // Each step is confined to the level before it, so ".." is refused here even where the path as
    // a whole would stay inside.
    auto next = beneath(current->get(), part, O_RDONLY | O_DIRECTORY, 0);
    if (!next) return std::unexpected(next.error());
    current = std::move(next);
    shown /= part;
  }
  return Folder(std::move(*current), shown);
}

std::expected<std::string, std::error_code> Folder::read(std::string_view relative) const {
  std::string bytes;
  auto read = this->read(relative, bytes);
  if (!read) return std::unexpected(read.error());
  return bytes;
}

namespace {

// Reads the open file to its end into `bytes`, sized by its length and a byte more so that the end
// shows without growing it; a file that grows meanwhile is read to its end all the same, or to
// `limit` and a byte (EFBIG). The text keeps its storage and holds only what was read.
std::expected<void, std::error_code> readAll(int fd, const struct stat& info, std::string& bytes,
                                             std::size_t limit) {
  // Some files, such as those in /proc, report a length of 0 and are read without a known size.
  const bool sized = S_ISREG(info.st_mode) && info.st_size > 0;
  if (sized && static_cast<std::uint64_t>(info.st_size) > limit)
    return std::unexpected(std::error_code(EFBIG, std::system_category()));
  // A byte past the limit shows that the file goes on beyond it.
  const std::size_t most = limit == SIZE_MAX ? limit : limit + 1;
  // A file of 10 bytes gets room for 11: the first read brings 10, the next returns 0, and the end
  // is seen without a second pass.
  const std::size_t room = sized ? static_cast<std::size_t>(info.st_size) + 1 : std::min<std::size_t>(65536, most);
  std::size_t used = 0;
  bytes.clear();
  for (;;) {
    int failure = 0;
    bool ended = false;
    // Later passes double the room up to most. With a limit of 100, a longer file stops at 101
    // bytes and is reported as EFBIG below.
    const std::size_t size = used == 0 ? room : std::min(used * 2, most);
    // The bytes already read are kept across the resize, and the returned count becomes the text's
    // length. Errors leave through failure because the callback must not throw.
    bytes.resize_and_overwrite(size, [&](char* text, std::size_t size) {
      while (used < size) {
        const ssize_t n = ::read(fd, text + used, size - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          failure = errno;
          break;
        }
        if (n == 0) {
          ended = true;
          break;
        }
        used += static_cast<std::size_t>(n);
      }
      return used;
    });
    if (failure != 0) return std::unexpected(std::error_code(failure, std::system_category()));
    if (used > limit) return std::unexpected(std::error_code(EFBIG, std::system_category()));
    if (ended) return {};
  }
}

}  // namespace

std::expected<void, std::error_code> Folder::read(std::string_view relative, std::string& bytes,
                                                  struct stat* facts) const {
  auto file = openFile(relative, O_RDONLY);
  if (!file) return std::unexpected(file.error());
  struct stat info {};
  // A failed fstat is tolerated here: the zeroed facts make readAll treat the size as unknown.
  if (::fstat(file->get(), &info) != 0) info = {};
  if (facts != nullptr) *facts = info;
  // Opening a folder for reading succeeds, so it has to be recognised by its mode.
  if (S_ISDIR(info.st_mode)) return std::unexpected(std::error_code(EISDIR, std::system_category()));
  return readAll(file->get(), info, bytes, SIZE_MAX);
}

std::expected<void, std::error_code> Folder::readRegular(std::string_view relative, std::string& bytes,
                                                         std::size_t limit) const {
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  auto file = openFile(relative, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!file) return std::unexpected(file.error());
  struct stat info {};
  // Unlike in read, this failure is final, since the file's type could not be checked.
  if (::fstat(file->get(), &info) != 0) return std::unexpected(lastError());
  if (S_ISDIR(info.st_mode)) return std::unexpected(std::error_code(EISDIR, std::system_category()));
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::error_code(EINVAL, std::system_category()));
  return readAll(file->get(), info, bytes, limit);
}

std::expected<std::vector<std::string>, std::error_code> Folder::names() const {
  // fdopendir takes over its descriptor and closedir closes it, so the folder's own must not be
  // handed in. A fresh open also starts the listing at the beginning.
  int copy = ::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return std::unexpected(lastError());
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    auto error = lastError();
    ::close(copy);
    return std::unexpected(error);
  }
  std::vector<std::string> found;
  // readdir returns null both at the end and on failure; errno, cleared beforehand and saved
  // before closedir, tells them apart.
  errno = 0;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") found.emplace_back(name);
  }
  auto error = lastError();
  ::closedir(dir);
  if (error.value() != 0) return std::unexpected(error);
  return found;
}

void Folder::sync() const { ::fsync(fd()); }

bool leadsOutside(const std::error_code& error) {
  // The category is compared as well, since the same number may mean something else in another
  // one.
  return error.category() == std::system_category() && error.value() == EXDEV;
}

}  // namespace VezuveVor
