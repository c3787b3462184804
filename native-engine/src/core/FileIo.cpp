/*
 * Completes positioned file transfers that the system may cut short, and wraps the sync and
 * reservation calls. Offsets are passed explicitly, so the descriptor's own file position is
 * neither used nor moved.
 */
#include "core/FileIo.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace cv {

bool pwrite_all(int fd, const void* data, std::size_t size, off_t offset) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying without progress could loop forever.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

bool pread_all(int fd, void* data, std::size_t size, off_t offset) {
  auto* p = static_cast<unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

bool barrier_sync(int fd) { return ::fdatasync(fd) == 0 || ::fsync(fd) == 0; }

bool full_sync(int fd) { return ::fsync(fd) == 0; }

bool reserve_space(int fd, off_t offset, off_t length) {
  // fallocate refuses a length of zero, so an empty request succeeds here without a call.
  if (length <= 0) return true;
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length) == 0;
}

}  // namespace cv
