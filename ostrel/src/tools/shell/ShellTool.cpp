#include "tools/shell/ShellTool.hpp"

#include "engine/Error.hpp"
#include "tools/Texts.hpp"
#include "tools/files/Arguments.hpp"
#include "tools/sandbox/Bubblewrap.hpp"
#include "tools/shell/HeadAndTail.hpp"
#include "util/Text.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ostrel::shell {

namespace msg = ::ostrel::tools::text;

using event::ToolOutput;

bool secretName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const char* word : {"KEY", "SECRET", "TOKEN", "PASSWORD", "PASSWD", "CREDENTIAL"})
    if (upper.find(word) != std::string::npos) return true;
  return false;
}

bool socketName(std::string_view name) {
  for (const char* n : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "SSH_AUTH_SOCK", "SSH_AGENT_PID",
                        "GPG_AGENT_INFO", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY",
                        "DOCKER_HOST", "XDG_RUNTIME_DIR", "PULSE_SERVER", "PIPEWIRE_REMOTE", "ATSPI_BUS_ADDRESS"})
    if (name == n) return true;
  return false;
}

namespace {

std::string trimEnd(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                           text.back() == '\r' || text.back() == '\f' || text.back() == '\v'))
    text.pop_back();
  return text;
}

// Drains the command's output pipe into a bounded buffer.
class Reader {
public:
  explicit Reader(int fd) : fd_(fd), thread_([this] { loop(); }) {}
  ~Reader() { finish(std::chrono::milliseconds(0)); }
  // Waits up to patience for the end of the output, then stops reading; gives what was read.
  std::string finish(std::chrono::milliseconds patience) {
    if (thread_.joinable()) {
      auto until = std::chrono::steady_clock::now() + patience;
      while (!done_.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      abandon_.store(true);
      thread_.join();
    }
    return std::move(buffer_);
  }

private:
  void loop() {
    char chunk[16384];
    while (!abandon_.load()) {
      pollfd p{fd_, POLLIN, 0};
      int ready = ::poll(&p, 1, 25);
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0) continue;
      ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      std::size_t room = keptBytes - std::min(keptBytes, buffer_.size());
      buffer_.append(chunk, std::min(room, static_cast<std::size_t>(n)));
    }
    ::close(fd_);
    done_.store(true);
  }
  int fd_;
  std::string buffer_;
  std::atomic<bool> done_{false}, abandon_{false};
  std::thread thread_;
};

}  // namespace

ToolOutput run(const sandbox::Policy& policy, sandbox::Sandbox sandbox, const util::Env& env,
               const engine::StopFlag& stop, const nlohmann::json& args, const Settings& settings) {
  auto command = files::text(args, {"command", "cmd", "script"});
  if (!command) return ToolOutput::failure(std::string(msg::shellNeedsCommand));
  std::uint64_t seconds = files::number(args, {"timeout", "timeout_seconds", "seconds"}).value_or(defaultSeconds);
  seconds = std::clamp<std::uint64_t>(seconds, 1, longestSeconds);

  std::vector<std::string> line;
  if (sandbox == sandbox::Sandbox::bubblewrap) {
    sandbox::prepareFolder(policy);
    line = sandbox::bubblewrapCommand(policy, *command, settings.bwrap);
  } else {
    line = {"/bin/sh", "-c", *command};
  }
  std::vector<std::string> environment;
  for (const auto& [name, value] : env) {
    if (secretName(name)) continue;
    if (sandbox == sandbox::Sandbox::bubblewrap && socketName(name)) continue;
    environment.push_back(name + "=" + value);
  }
  std::vector<char*> argv, envp;
  for (auto& s : line) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : environment) envp.push_back(s.data());
  envp.push_back(nullptr);

  auto cannotStart = [](int e) { return ToolOutput::failure(msg::fill(msg::couldNotStart, {systemText(e)})); };
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return cannotStart(errno);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, policy.folder.c_str());
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);  // SIGPIPE and the rest as a fresh program has them
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    return cannotStart(rc);
  }

  Reader reader(pipeFds[0]);
  auto started = std::chrono::steady_clock::now();
  bool stopped = false, timedOut = false;
  int status = 0;
  for (;;) {
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::kill(-pid, SIGKILL);
      return cannotStart(e);  // the reader is abandoned with the tool's answer
    }
    if (stop && stop->load()) {
      stopped = true;
      ::kill(-pid, SIGKILL);
    } else if (timedOut || std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
                                   .count() >= static_cast<std::int64_t>(seconds)) {
      timedOut = true;
      ::kill(-pid, SIGKILL);
    } else if (stopped) {
      ::kill(-pid, SIGKILL);
    }
    std::this_thread::sleep_for(settings.poll);
  }
  ::kill(-pid, SIGKILL);  // whatever it left behind in its group
  std::string output = util::lossyUtf8(reader.finish(settings.drain));

  std::string statusLine;
  if (stopped) statusLine = std::string(msg::statusStopped);
  else if (timedOut) statusLine = msg::fill(msg::statusTimedOut, {std::to_string(seconds)});
  else if (WIFSIGNALED(status)) statusLine = std::string(msg::statusSignal);
  else statusLine = msg::fill(msg::statusExit, {std::to_string(WEXITSTATUS(status))});

  bool failed = stopped || timedOut || WIFSIGNALED(status) || WEXITSTATUS(status) != 0;
  std::string answer = trimEnd(statusLine + "\n" + util::head_and_tail(trimEnd(std::move(output)), answerCharacters));
  return ToolOutput{std::move(answer), failed, false};
}

}  // namespace ostrel::shell
