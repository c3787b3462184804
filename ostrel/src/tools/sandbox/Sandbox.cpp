/*
 * Finds out whether bubblewrap works here by running a trivial program inside it and judging by
 * the exit status; the first answer is kept for the life of the process.
 */
#include "tools/sandbox/Sandbox.hpp"

#include "process/Child.hpp"

#include <sys/wait.h>

#include <vector>

namespace ostrel::sandbox {

Sandbox probeWith(const std::string& bwrap) {
  // bwrap applies mounts in the order given, so the read-only root comes first and /dev, /proc and
  // /tmp are laid over it.
  std::vector<std::string> args = {"--ro-bind",
                                   "/",
                                   "/",
                                   "--dev",
                                   "/dev",
                                   "--proc",
                                   "/proc",
                                   "--tmpfs",
                                   "/tmp",
                                   "--unshare-pid",
                                   "--unshare-net",
                                   "--unshare-ipc",
                                   "--die-with-parent",
                                   "--new-session",
                                   "/bin/true"};
  auto child = process::Child::start(process::Command{bwrap, args, std::nullopt, {}});
  if (!child) return Sandbox::none;
  auto status = child->wait();
  // Death by a signal and a nonzero exit both count as no sandbox.
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0 ? Sandbox::bubblewrap : Sandbox::none;
}

Sandbox probe() {
  static const Sandbox found = probeWith(bwrapPath);
  return found;
}

}  // namespace ostrel::sandbox
