#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace VezuveVor {

// An open file descriptor, closed with the value.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  explicit operator bool() const { return fd_ >= 0; }
  // "/proc/self/fd/N": reaches exactly this file, for libraries that open files by path.
  std::filesystem::path path() const;

 private:
  int fd_ = -1;
};

// A folder that came from outside (a package, a library), opened once. Everything beneath it is
// reached from its descriptor with openat2(RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS), so that no
// symbolic link, absolute or through "..", and no absolute or ".." path leads out of it: such a
// path fails with EXDEV (`leadsOutside`). Links that stay inside are followed.
class Folder {
 public:
  // Opens the folder at `path`; links on the way to it are followed, since its user named it.
  static std::expected<Folder, std::error_code> open(const std::filesystem::path& path);
  // The same for reaching what lies beneath it alone (O_PATH), which is cheaper to open and
  // close; such a folder cannot be flushed (`sync`), so it is for reading only.
  static std::expected<Folder, std::error_code> lookup(const std::filesystem::path& path);

  // The path it was opened by (for a sub folder, the parent's path and the relative path).
  const std::filesystem::path& path() const { return path_; }
  int fd() const { return handle_.get(); }

  // Opens `relative` beneath the folder with open(2) flags (close-on-exec is added) and mode.
  std::expected<FileHandle, std::error_code> openFile(std::string_view relative, int flags, mode_t mode = 0) const;
  // The sub folder at `relative`, beneath this one; with `make`, missing folders on the way are
  // made (mode 0777 less the umask) and each one is checked to lie beneath before the next.
  std::expected<Folder, std::error_code> folder(std::string_view relative, bool make = false) const;
  // The whole file at `relative`.
  std::expected<std::string, std::error_code> read(std::string_view relative) const;
  // The same into `bytes`, which keeps its storage: one who reads many files reuses one text.
  // `facts`, when given, receives the open file's status (zeros when it cannot be had).
  std::expected<void, std::error_code> read(std::string_view relative, std::string& bytes,
                                            struct stat* facts = nullptr) const;
  // The whole of a regular file at `relative` that is at most `limit` bytes long, for files whose
  // name anyone could have given to something else: it is opened without waiting (a pipe never
  // blocks), and a pipe, a device or a socket is refused unread (EINVAL, a folder EISDIR), as is a
  // longer file (EFBIG, also when it grows past the limit while read).
  std::expected<void, std::error_code> readRegular(std::string_view relative, std::string& bytes,
                                                   std::size_t limit) const;
  // The names in the folder, without "." and "..", in no order.
  std::expected<std::vector<std::string>, std::error_code> names() const;
  // Flushes the folder's entries to the device.
  void sync() const;

 private:
  static std::expected<Folder, std::error_code> opened(const std::filesystem::path& path, int access);
  Folder(FileHandle handle, std::filesystem::path path) : handle_(std::move(handle)), path_(std::move(path)) {}

  FileHandle handle_;
  std::filesystem::path path_;
};

// Whether an error of the calls above means that the path leads out of the folder.
bool leadsOutside(const std::error_code& error);

}  // namespace VezuveVor
