/*
 * Connects to a Unix socket and copies bytes both ways at once. A second thread carries socket
 * data to outFd, while the calling thread carries inFd to the socket and decides when the relay
 * ends. Each side holds its own descriptor for the one connection, so each can close its own.
 */
#include "bridge/Bridge.hpp"
#include "util/Errno.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace ostrel::bridge {
namespace {

constexpr std::size_t chunk = 16 * 1024;

// Loops because one call may take only part of the data. MSG_NOSIGNAL turns a closed peer into an
// EPIPE error instead of a SIGPIPE; write has no such flag.
bool writeAll(int fd, const char* data, std::size_t size, bool socket) {
  while (size > 0) {
    ssize_t n = socket ? ::send(fd, data, size, MSG_NOSIGNAL) : ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::expected<void, std::error_code> bridge(const std::string& socketPath, int inFd, int outFd) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.find('\0') != std::string::npos)
    return std::unexpected(std::error_code(EINVAL, std::system_category()));
  // A path that fills the array is refused too, so the zeroed address keeps a closing NUL.
  if (socketPath.size() >= sizeof address.sun_path)
    return std::unexpected(std::error_code(ENAMETOOLONG, std::system_category()));
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());

  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(lastError());
  int rc;
  do rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  while (rc < 0 && errno == EINTR);
  if (rc < 0) {
    // The error is saved first, since close may change errno.
    auto e = lastError();
    ::close(fd);
    return std::unexpected(e);
  }
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    auto e = lastError();
    ::close(fd);
    return std::unexpected(e);
  }

  std::thread back([copy, outFd] {
    char buffer[chunk];
    for (;;) {
      ssize_t n = ::recv(copy, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (!writeAll(outFd, buffer, static_cast<std::size_t>(n), false)) break;
    }
    ::close(copy);
  });

  char buffer[chunk];
  for (;;) {
    ssize_t n = ::read(inFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of input, a closed descriptor or a read error all end the copying
    if (!writeAll(fd, buffer, static_cast<std::size_t>(n), true)) {
      auto e = lastError();
      back.detach();  // the process ends with this error; the copy thread goes with it
      return std::unexpected(e);
    }
  }
  ::shutdown(fd, SHUT_RDWR);
  // The shutdown acts on the connection itself, so it also wakes a recv waiting on the duplicate;
  // without it this join could wait for the peer to close.
  back.join();
  ::close(fd);
  return {};
}

}  // namespace ostrel::bridge
