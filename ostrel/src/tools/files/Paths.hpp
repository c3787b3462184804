#pragma once
// Paths of the file tools. resolve() decides which path an agent means and refuses what lies
// outside the work folder; the open helpers then reach that path with openat2(RESOLVE_BENEATH |
// RESOLVE_NO_SYMLINKS) from a handle on the work folder, so a link swapped in after the check,
// a dangling link or a ".." cannot lead anywhere else: the open fails instead.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace ostrel::files {

namespace fs = std::filesystem;

// The places no tool reads or writes, though they may lie inside the work folder (the sandbox's
// hidden list: the person's keys and secrets, the engine's data and sockets).
using Hidden = std::vector<fs::path>;

// The absolute path inside the work folder that given names, or the failure text. A path at or
// below a hidden place is refused as one outside the work folder.
std::expected<fs::path, std::string> resolve(const fs::path& folder, std::string_view given, const Hidden& hidden = {});

// Whether a resolved path is at or below one of the hidden places.
bool isHidden(const Hidden& hidden, const fs::path& resolved);

// A resolved path relative to the work folder, invalid UTF-8 replaced; "." for the folder
// itself and for anything outside it.
std::string shown(const fs::path& folder, const fs::path& resolved);

// Whether a resolved path is the work folder's .git/hooks (or below it) or its .git/config.
bool keptFromWrites(const fs::path& folder, const fs::path& resolved);

// A file descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Opens a resolved path beneath the work folder with open(2) flags and mode. Links anywhere on
// the way, the last component included, make it fail (ELOOP); so does a way out (EXDEV).
std::expected<Fd, std::error_code> openBeneath(const fs::path& folder, const fs::path& resolved, int flags,
                                               unsigned mode = 0);

// Makes every missing folder from the work folder down to resolved (inclusive), beneath it.
std::expected<void, std::error_code> makeFoldersBeneath(const fs::path& folder, const fs::path& resolved);

// The path of resolved relative to folder ("." for the folder itself).
std::string relativeTo(const fs::path& folder, const fs::path& resolved);

}  // namespace ostrel::files
