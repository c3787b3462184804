/*
 * Reads and writes whole files through descriptors from openBeneath. Both ways of opening use
 * O_NONBLOCK and then test the open descriptor with fstat, so the file that was tested is the one
 * used. Failures travel as std::error_code until errorText turns them into wording.
 */
#include "tools/files/FileIo.hpp"

#include "protocol/Error.hpp"
#include "tools/Texts.hpp"
#include "util/Errno.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::files {

namespace msg = ::ostrel::tools::text;
// Our own category for the one failure the system has no number for.
class FileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "ostrel.files"; }
  std::string message(int) const override { return std::string(msg::notRegular); }
};

// A single static object, because error categories are compared by address.
const std::error_category& fileCategory() {
  static const FileCategory category;
  return category;
}

// The value must not be 0, since an error_code of 0 tests as no error.
std::error_code notPlainFile() { return {1, fileCategory()}; }

std::string errorText(const std::error_code& code) {
  if (code.category() != std::system_category()) return code.message();
  return systemText(code.value());
}

std::expected<Fd, std::error_code> openPlainForReading(const fs::path& folder, const fs::path& resolved) {
  // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below anyway.
  auto fd = openBeneath(folder, resolved, O_RDONLY | O_NONBLOCK);
  if (!fd) return fd;
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return std::unexpected(lastError());
  if (!S_ISREG(st.st_mode)) return std::unexpected(notPlainFile());
  int flags = ::fcntl(fd->get(), F_GETFL);
  // Non-blocking mode was for the open alone; if F_GETFL failed, it stays on.
  if (flags >= 0) ::fcntl(fd->get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::expected<std::string, std::error_code> readAll(int fd) {
  std::string out;
  struct stat st {};
  // The size is just a hint for the reserve: the loop reads until the end of the file, whatever
  // fstat said.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return out;
    if (errno == EINTR) continue;
    return std::unexpected(lastError());
  }
}

std::expected<void, std::error_code> writeWhole(const fs::path& folder, const fs::path& resolved,
                                                std::string_view content) {
  // No O_TRUNC at open: a pipe or device in the file's place is refused before anything happens.
  auto fd = openBeneath(folder, resolved, O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
  if (!fd) return std::unexpected(fd.error());
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return std::unexpected(lastError());
  if (!S_ISREG(st.st_mode)) return std::unexpected(notPlainFile());
  // Old content goes only after the type check has passed. Without this step, 3 bytes written over
  // a 10-byte file would leave its last 7 in place.
  if (::ftruncate(fd->get(), 0) != 0) return std::unexpected(lastError());
  const char* p = content.data();
  std::size_t left = content.size();
  // write may take fewer bytes than asked: if the first call takes 4096 of 10000, the next one is
  // given the other 5904.
  while (left > 0) {
    ssize_t n = ::write(fd->get(), p, left);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return std::unexpected(lastError());
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace ostrel::files
