/*
 * Turns a path given as text into an absolute one below a work folder, and opens files or makes
 * folders there through descriptors. Paths are compared as lists of components, so the work folder
 * and the hidden places have to be canonical already for the checks to match. resolve() comes
 * first and its result goes to the other functions; the two that touch the disk repeat the
 * containment check themselves, then let openat2 enforce it again during the lookup.
 */
#include "tools/files/Paths.hpp"

#include "tools/Texts.hpp"
#include "util/Text.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <optional>
#include <vector>

namespace ostrel::files {

namespace msg = ::ostrel::tools::text;
namespace {

// Drops the root and the empty part that a trailing slash leaves, so "/a/b/" and "/a/b" both give
// "a", "b".
std::vector<std::string> components(const fs::path& p) {
  std::vector<std::string> out;
  for (const auto& part : p) {
    auto s = part.native();
    if (s.empty() || s == "/") continue;
    out.push_back(s);
  }
  return out;
}

// Whether child equals base or lies below it, component by component.
bool within(const fs::path& base, const fs::path& child) {
  // Whole components are compared, so "/w/ab" is not taken to lie below "/w/a" as a plain string
  // prefix test would have it.
  auto b = components(base), c = components(child);
  if (c.size() < b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (b[i] != c[i]) return false;
  return true;
}

// realpath follows every link and needs the whole path to exist; nullopt therefore also stands for
// a missing component, which resolve() answers by trying a shorter prefix.
std::optional<fs::path> canonical(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return std::nullopt;
  return fs::path(buffer);
}

// The size argument tells the kernel which layout of open_how it is given. Failure is -1 with the
// reason in errno.
long openat2Call(int dirfd, const char* path, open_how* how) {
  return ::syscall(SYS_openat2, dirfd, path, how, sizeof(open_how));
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

bool isHidden(const Hidden& hidden, const fs::path& resolved) {
  for (const auto& place : hidden)
    if (within(place, resolved)) return true;
  return false;
}

std::expected<fs::path, std::string> resolve(const fs::path& folder, std::string_view given, const Hidden& hidden) {
  std::string trimmed = util::trim(given);
  if (trimmed.empty()) return std::unexpected(std::string(msg::pathNeeded));
  auto outside = [&] { return std::unexpected(msg::fill(msg::outside, {given})); };

  fs::path joined = fs::path(trimmed).is_absolute() ? fs::path(trimmed) : folder / trimmed;
  // Normalise by components alone: "." goes, ".." removes the component before it.
  std::vector<std::string> parts;
  for (auto& c : components(joined)) {
    if (c == ".") continue;
    if (c == "..") {
      // At the root there is nothing to remove, so "/../x" becomes "/x", as in the kernel.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(c);
  }
  // The longest leading part that exists is made canonical; the rest is appended as written.
  std::optional<fs::path> base;
  std::size_t used = parts.size();
  // With only /w existing, /w/new/x.txt is tried with 3, 2 and then 1 components; base becomes /w
  // and "new/x.txt" is appended, which lets a file that is yet to be written resolve.
  for (;; --used) {
    std::string prefix = "/";
    for (std::size_t i = 0; i < used; ++i) {
      if (i) prefix += '/';
      prefix += parts[i];
    }
    if ((base = canonical(prefix))) break;
    // Zero components means "/" itself failed; stopping here also keeps the unsigned counter from
    // wrapping.
    if (used == 0) break;
  }
  if (!base) return outside();
  fs::path result = *base;
  for (std::size_t i = used; i < parts.size(); ++i) result /= parts[i];
  // Checked on the canonical result, not on the text given, so an existing link inside the folder
  // that points elsewhere is refused.
  if (!within(folder, result) || isHidden(hidden, result)) return outside();
  return result;
}

// Skips as many components as folder has without comparing them, so the caller must have
// established that resolved lies within folder.
std::string relativeTo(const fs::path& folder, const fs::path& resolved) {
  auto b = components(folder), c = components(resolved);
  std::string out;
  for (std::size_t i = b.size(); i < c.size(); ++i) {
    if (!out.empty()) out += '/';
    out += c[i];
  }
  return out.empty() ? "." : out;
}

std::string shown(const fs::path& folder, const fs::path& resolved) {
  if (!within(folder, resolved)) return ".";
  return util::lossyUtf8(relativeTo(folder, resolved));
}

bool keptFromWrites(const fs::path& folder, const fs::path& resolved) {
  // hooks is matched with everything below it, config only as that one path.
  return within(folder / ".git" / "hooks", resolved) || components(resolved) == components(folder / ".git" / "config");
}

std::expected<Fd, std::error_code> openBeneath(const fs::path& folder, const fs::path& resolved, int flags,
                                               unsigned mode) {
  // Reports the same code the kernel uses for an escape, and guards relativeTo(), which does not
  // check containment.
  if (!within(folder, resolved)) return std::unexpected(std::error_code(EXDEV, std::system_category()));
  Fd root(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root) return std::unexpected(std::error_code(errno, std::system_category()));
  std::string rel = relativeTo(folder, resolved);
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC | O_NOFOLLOW);
  // openat2 rejects a non-zero mode with EINVAL when nothing is being created, unlike open(2),
  // which ignores it.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    long fd = openat2Call(root.get(), rel.c_str(), &how);
    if (fd >= 0) return Fd(static_cast<int>(fd));
    if (errno == EINTR || errno == EAGAIN) continue;  // EAGAIN: a rename raced the lookup
    return std::unexpected(std::error_code(errno, std::system_category()));
  }
}

// Walks down one component at a time from a handle on the parent: for /w/a/b it makes and opens a
// in /w, then b in a. Folders made before a failure stay, and resolved equal to folder makes
// nothing.
std::expected<void, std::error_code> makeFoldersBeneath(const fs::path& folder, const fs::path& resolved) {
  if (!within(folder, resolved)) return std::unexpected(std::error_code(EXDEV, std::system_category()));
  auto root = openBeneath(folder, folder, O_PATH | O_DIRECTORY);
  if (!root) return std::unexpected(root.error());
  Fd current = std::move(*root);
  auto b = components(folder), c = components(resolved);
  for (std::size_t i = b.size(); i < c.size(); ++i) {
    // An existing entry is accepted here, whether it was there before or another thread just made
    // it; the open below with O_DIRECTORY decides whether it really is a folder.
    if (::mkdirat(current.get(), c[i].c_str(), 0777) != 0 && errno != EEXIST)
      return std::unexpected(std::error_code(errno, std::system_category()));
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd;
    do fd = openat2Call(current.get(), c[i].c_str(), &how);
    while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    if (fd < 0) {
      // mkdir met something that is not a folder, or a link in its place.
      int e = errno == ELOOP ? ENOTDIR : errno;
      return std::unexpected(std::error_code(e, std::system_category()));
    }
    // The move assignment closes the parent's handle, so the depth of the path does not use up
    // descriptors.
    current = Fd(static_cast<int>(fd));
  }
  return {};
}

}  // namespace ostrel::files
