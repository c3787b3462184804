#include "tools/sandbox/Bubblewrap.hpp"
#include "tools/sandbox/Sandbox.hpp"

#include <sys/stat.h>

namespace ostrel::sandbox {
namespace {

enum class Kind { missing, folder, other };

Kind kindOf(const std::filesystem::path& p) {
  struct stat st {};
  // Links are followed: a hidden link hides its target, a dangling one hides nothing.
  if (::stat(p.c_str(), &st) != 0) return Kind::missing;
  return S_ISDIR(st.st_mode) ? Kind::folder : Kind::other;
}

bool under(const std::filesystem::path& base, const std::filesystem::path& p) {
  auto b = base.begin(), i = p.begin();
  for (; b != base.end(); ++b, ++i)
    if (i == p.end() || *i != *b) return false;
  return true;
}

}  // namespace

void prepareFolder(const Policy& policy) {
  auto git = policy.folder / ".git";
  if (kindOf(git) == Kind::folder && kindOf(git / "hooks") == Kind::missing) ::mkdir((git / "hooks").c_str(), 0755);
}

std::vector<std::string> bubblewrapCommand(const Policy& policy, const std::string& command, const std::string& bwrap,
                                           int socketFilter) {
  std::vector<std::string> a = {bwrap,           "--die-with-parent", "--new-session",       "--unshare-pid",
                                "--unshare-ipc", "--unshare-uts",     "--unshare-cgroup-try"};
  if (!policy.network) a.push_back("--unshare-net");
  if (socketFilter >= 0) a.insert(a.end(), {"--seccomp", std::to_string(socketFilter)});
  // The machine, read-only; devices and processes of its own; /tmp and /run private, which
  // takes away the sockets of X11, the session bus, the SSH agent, docker and other turns.
  for (const char* arg :
       {"--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp", "--tmpfs", "/run"})
    a.push_back(arg);
  struct stat varRun {};
  if (::lstat("/var/run", &varRun) == 0 && S_ISDIR(varRun.st_mode)) a.insert(a.end(), {"--tmpfs", "/var/run"});
  if (policy.network) {
    // Name resolution may live under /run (systemd-resolved); give the resolver file back.
    a.insert(a.end(), {"--ro-bind-try", "/run/systemd/resolve", "/run/systemd/resolve"});
  }
  auto writable = [&](const std::filesystem::path& p) {
    if (under("/tmp", p)) {
      if (p != "/tmp") a.insert(a.end(), {"--dir", p.string()});
    } else if (kindOf(p) == Kind::folder) {
      a.insert(a.end(), {"--bind", p.string(), p.string()});
    }
  };
  for (const auto& p : policy.writable) writable(p);
  a.insert(a.end(), {"--bind", policy.folder.string(), policy.folder.string()});

  // Git runs hooks and reads its configuration outside the sandbox: those stay read-only. The
  // .git folder is mounted on itself so that it cannot be renamed away and replaced.
  auto git = policy.folder / ".git";
  if (kindOf(git) == Kind::folder) {
    a.insert(a.end(), {"--bind", git.string(), git.string()});
    if (kindOf(git / "hooks") == Kind::folder)
      a.insert(a.end(), {"--ro-bind", (git / "hooks").string(), (git / "hooks").string()});
    if (kindOf(git / "config") == Kind::other)
      a.insert(a.end(), {"--ro-bind", (git / "config").string(), (git / "config").string()});
  }

  // Hidden places come last so that they stay hidden wherever they are.
  for (const auto& p : policy.hidden) {
    switch (kindOf(p)) {
      case Kind::folder:
        a.insert(a.end(), {"--tmpfs", p.string(), "--remount-ro", p.string()});
        break;
      case Kind::other:
        a.insert(a.end(), {"--ro-bind", "/dev/null", p.string()});
        break;
      case Kind::missing:
        break;
    }
  }
  a.insert(a.end(), {"--chdir", policy.folder.string(), "--", "/bin/sh", "-c", command});
  return a;
}

}  // namespace ostrel::sandbox
