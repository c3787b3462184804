/*
 * Starts a program with fork and exec and owns it until it is collected. The child reports a
 * failed step as an errno through a close-on-exec pipe, and a successful exec closes that pipe,
 * which the waiting start sees as end of file. From then on open_ marks the object that still has
 * to collect the process: a move hands it on, poll and wait clear it, and the destructor kills and
 * waits while it is set.
 */
#include "process/Child.hpp"

#include "process/Children.hpp"
#include "util/Errno.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace ostrel::process {

namespace {

// Tells the parent why the child could not become its program, and ends it.
[[noreturn]] void failChild(int report, int e) {
  while (::write(report, &e, sizeof e) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

// Between fork and exec only async-signal-safe calls: everything the child needs is made before.
[[noreturn]] void becomeChild(const char* program, char* const* argv, char* const* envp, const char* folder,
                              const int (&fds)[3], const std::vector<int>& keep, pid_t parent, int report) {
  struct sigaction fresh {};
  fresh.sa_handler = SIG_DFL;
  // Ignored signals stay ignored across exec, so without this the program would inherit, for one,
  // the engine's ignored SIGPIPE. SIGKILL and SIGSTOP can't be changed.
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &fresh, nullptr);
  if (::setpgid(0, 0) != 0) failChild(report, errno);
  // Works only for a parent that dies after this call; the getppid check next covers one that died
  // before it.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failChild(report, errno);
  if (::getppid() != parent) ::_exit(127);  // the starting thread is already gone
  int null = -1;
  for (int target = 0; target < 3; ++target) {
    int source = fds[target];
    if (source < 0) {
      // Opened once and shared by all streams set to -1.
      if (null < 0 && (null = ::open("/dev/null", O_RDWR | O_CLOEXEC)) < 0) failChild(report, errno);
      source = null;
    }
    // Calling dup2 on equal numbers changes nothing and would leave close-on-exec set, so the flag
    // is cleared by hand.
    if (source == target) {
      int flags = ::fcntl(target, F_GETFD);
      if (flags < 0 || ::fcntl(target, F_SETFD, flags & ~FD_CLOEXEC) != 0) failChild(report, errno);
    } else if (::dup2(source, target) < 0) {
      failChild(report, errno);
    }
  }
  for (int fd : keep) {
    int flags = ::fcntl(fd, F_GETFD);
    if (flags < 0 || ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) != 0) failChild(report, errno);
  }
  if (folder && ::chdir(folder) != 0) failChild(report, errno);
  // The signal mask survives exec, and start blocked everything before the fork.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(program, argv, envp);
  // Reached only when execve failed, since on success it doesn't return.
  failChild(report, errno);
}

}  // namespace

std::expected<Child, std::error_code> Child::start(const Command& command, Streams streams) {
  // The strings are all stored before pointers to them are taken, because a growing vector may
  // move them.
  std::vector<std::string> argStore;
  argStore.push_back(command.program.string());
  for (const auto& arg : command.args) argStore.push_back(arg);
  std::vector<char*> argv;
  for (auto& arg : argStore) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (const auto& [name, value] : command.env) envStore.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : envStore) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string folder = command.folder ? command.folder->string() : std::string();
  const int fds[3] = {streams.in, streams.out, streams.err};

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(lastError());
  // No signal handler may run in the child before it has reset them.
  sigset_t all, before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    becomeChild(argStore[0].c_str(), argv.data(), envp.data(), command.folder ? folder.c_str() : nullptr, fds,
                streams.keep, parent, report[1]);
  }
  // Saved at once, as the calls below may overwrite errno.
  int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return std::unexpected(std::error_code(forkError, std::system_category()));
  }
  // The group exists from the parent's side too before anyone signals it.
  ::setpgid(pid, pid);
  adopt(pid);
  Child child(pid);
  child.open_ = true;

  // Blocks until exec or a reported failure. End of file can arrive only because the parent closed
  // its own write end above.
  int childError = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof childError)) {
    // Collects the failed child, so no zombie or registry entry stays behind.
    child.wait();
    return std::unexpected(std::error_code(childError, std::system_category()));
  }
  return child;
}

Child::Child(Child&& other) noexcept : pid_(other.pid_), open_(other.open_) { other.open_ = false; }

// The child held so far is killed and collected before the other one is taken over.
Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    if (open_) {
      kill();
      wait();
    }
    pid_ = other.pid_;
    open_ = other.open_;
    other.open_ = false;
  }
  return *this;
}

Child::~Child() {
  if (!open_) return;
  kill();
  wait();
}

// A negative number addresses the group. The guard matters: with -1 the call would signal process
// 1, with 0 the engine's own group.
void Child::kill() const {
  if (pid_ > 0) ::kill(-pid_, SIGKILL);
}

// The system may reuse the number once the child is collected, so killAll must no longer find it.
void Child::collected() {
  open_ = false;
  release(pid_);
}

std::expected<std::optional<int>, std::error_code> Child::poll() {
  if (!open_) return std::unexpected(std::error_code(ECHILD, std::system_category()));
  int status = 0;
  while (true) {
    pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      collected();
      return status;
    }
    if (got == 0) return std::nullopt;
    if (errno != EINTR) return std::unexpected(lastError());
  }
}

// Gives the raw wait status: exit code 3 arrives as 768 and needs WEXITSTATUS. The child counts as
// collected even if waitpid fails, so the destructor doesn't try again.
std::optional<int> Child::wait() {
  if (!open_) return std::nullopt;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  collected();
  if (got != pid_) return std::nullopt;
  return status;
}

}  // namespace ostrel::process
