/*
 * Builds a seccomp filter that allows every call but the two denied below, and writes its compiled
 * form into an in-memory file whose descriptor then belongs to the caller.
 */
#include "tools/sandbox/SocketFilter.hpp"

#include <seccomp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace ostrel::sandbox {

std::expected<int, std::error_code> socketFilter() {
  auto failed = [](int e) { return std::unexpected(std::error_code(e, std::system_category())); };
  std::unique_ptr<void, void (*)(scmp_filter_ctx)> filter(seccomp_init(SCMP_ACT_ALLOW), seccomp_release);
  if (!filter) return failed(ENOMEM);
  // A 64-bit machine also runs 32-bit programs, whose socket() may come through socketcall().
  if (seccomp_arch_native() == SCMP_ARCH_X86_64) {
    // -EEXIST means the architecture is already in the filter, which is as good as added.
    for (auto arch : {SCMP_ARCH_X86, SCMP_ARCH_X32})
      if (int rc = seccomp_arch_add(filter.get(), arch); rc != 0 && rc != -EEXIST) return failed(-rc);
  }
  for (int call : {SCMP_SYS(socket), SCMP_SYS(io_uring_setup)})
    if (int rc = seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(EPERM), call, 0); rc != 0) return failed(-rc);
  int fd = ::memfd_create("ostrel-socket-filter", MFD_CLOEXEC);
  if (fd < 0) return failed(errno);
  if (int rc = seccomp_export_bpf(filter.get(), fd); rc != 0) {
    ::close(fd);
    return failed(-rc);
  }
  // The export leaves the offset at the end, where a reader would get nothing.
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    // close() may overwrite errno, so it is kept first.
    int e = errno;
    ::close(fd);
    return failed(e);
  }
  return fd;
}

}  // namespace ostrel::sandbox
