/*
 * Makes and removes temporary folders that carry their process's number in their name, and clears
 * up what ended processes left behind. make() writes the number that owner() reads back, so the
 * two must agree on the form of the name. The sweeps delete only what names a process that
 * isGoing() no longer finds, which spares the work of running ones.
 */
#include "VezuveVor/package/RunFolders.hpp"

#include <cerrno>
#include <charconv>

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

namespace VezuveVor::RunFolders {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view prefix = ".corvane-";

std::string randomText() {
  unsigned value = 0;
  while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
    if (errno != EINTR) break;
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text;
  // The lowest digit comes first: 37 gives "110000". There are always six characters and no dash,
  // which owner() needs to find the last dash.
  for (int i = 0; i < 6; ++i, value /= 36) text += digits[value % 36];
  return text;
}

void sweepTemporaryFiles(const Folder& folder) {
  auto names = folder.names();
  if (!names) return;
  for (const auto& name : *names) {
    auto pid = temporaryWriter(name);
    // A name with no writer in it is not a temporary file and stays.
    if (pid && !isGoing(*pid)) ::unlinkat(folder.fd(), name.c_str(), 0);
  }
}

}  // namespace

// The random ending lets one process make several folders for one purpose; a taken name is simply
// tried again with another.
std::expected<std::string, std::error_code> make(const Folder& library, std::string_view purpose, mode_t mode) {
  for (;;) {
    std::string name =
        std::string(prefix) + std::string(purpose) + "-" + std::to_string(::getpid()) + "-" + randomText();
    if (::mkdirat(library.fd(), name.c_str(), mode) == 0) return name;
    if (errno != EEXIST) return std::unexpected(std::error_code(errno, std::system_category()));
  }
}

// Reads from the end, so the purpose may hold dashes: ".corvane-new-123-abc123" gives 123. Any
// other form gives nothing, and sweepLibrary then leaves that entry alone.
std::optional<long> owner(std::string_view name) {
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  std::size_t last = name.rfind('-');
  // The test for 0 also keeps last - 1 from wrapping round in the next search.
  if (last == std::string_view::npos || last == 0) return std::nullopt;
  std::size_t before = name.rfind('-', last - 1);
  if (before == std::string_view::npos || before == 0) return std::nullopt;
  std::string_view pid = name.substr(before + 1, last - before - 1);
  long value = 0;
  auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), value);
  if (pid.empty() || error != std::errc() || end != pid.data() + pid.size() || value <= 0) return std::nullopt;
  return value;
}

// Signal 0 sends nothing and only asks whether the process exists; EPERM means it does but belongs
// to another user. Zero and negative numbers would address process groups, so they are refused
// first. A number reused by a new process counts as going.
bool isGoing(long pid) {
  if (pid <= 0 || pid > INT32_MAX) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void remove(const Folder& library, std::string_view name) {
  std::error_code ignored;
  // remove_all removes links themselves and never follows them.
  fs::remove_all(library.path() / name, ignored);
}

void sweepLibrary(const fs::path& library) {
  auto folder = Folder::open(library);
  if (!folder) return;
  auto names = folder->names();
  if (!names) return;
  for (const auto& name : *names) {
    auto pid = owner(name);
    if (!pid || isGoing(*pid)) continue;
    struct stat info {};
    // Links are not followed, so only a real directory is removed, never a file or link with a
    // matching name.
    if (::fstatat(folder->fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
      remove(*folder, name);
  }
}

void sweepPackage(const EpisodePackage& package) {
  auto folder = package.folder();
  if (!folder) return;
  sweepTemporaryFiles(*folder);
  for (std::string_view inner : {"transcripts", "sound"})
    if (auto found = folder->folder(inner)) sweepTemporaryFiles(*found);
}

}  // namespace VezuveVor::RunFolders
