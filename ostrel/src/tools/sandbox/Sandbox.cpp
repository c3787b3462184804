#include "tools/sandbox/Sandbox.hpp"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ostrel::sandbox {

Sandbox probeWith(const std::string& bwrap) {
  std::vector<std::string> args = {bwrap, "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc",
                                   "--tmpfs", "/tmp", "--unshare-pid", "--unshare-net", "--unshare-ipc",
                                   "--die-with-parent", "--new-session", "/bin/true"};
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, bwrap.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return Sandbox::none;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Sandbox::none;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Sandbox::bubblewrap : Sandbox::none;
}

Sandbox probe() {
  static const Sandbox found = probeWith(bwrapPath);
  return found;
}

}  // namespace ostrel::sandbox
