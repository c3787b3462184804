#include "providers/process/Running.hpp"

#include "providers/process/Children.hpp"
#include "providers/process/Spawn.hpp"
#include "util/Json.hpp"
#include "util/Text.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ostrel::providers::process {

struct Running::Stderr {
  std::mutex lock;
  std::condition_variable done;
  std::string text;
  bool finished = false;
};

namespace {

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Keeps the end of standard error: past 16000 bytes only the last 8000 stay, cut at a character.
void keepTail(std::string& text) {
  if (text.size() <= 16000) return;
  std::size_t cut = text.size() - 8000;
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
  text.erase(0, cut);
}

}  // namespace

std::expected<std::unique_ptr<Running>, std::error_code> Running::start(const Command& command, std::string input) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return std::unexpected(std::error_code(errno, std::system_category()));
  if (::pipe2(out, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(in[0]); ::close(in[1]);
    return std::unexpected(std::error_code(e, std::system_category()));
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(in[0]); ::close(in[1]); ::close(out[0]); ::close(out[1]);
    return std::unexpected(std::error_code(e, std::system_category()));
  }
  auto pid = spawn(command, in[0], out[1], err[1], true);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (!pid) {
    ::close(in[1]); ::close(out[0]); ::close(err[0]);
    return std::unexpected(pid.error());
  }
  adopt(*pid);

  std::unique_ptr<Running> running(new Running());
  running->pid_ = *pid;
  running->stdout_ = out[0];
  running->stderr_ = std::make_shared<Stderr>();

  std::thread([fd = in[1], input = std::move(input)]() mutable {
    std::size_t done = 0;
    while (done < input.size()) {
      ssize_t wrote = ::write(fd, input.data() + done, input.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    ::close(fd);
  }).detach();

  std::thread([fd = err[0], state = running->stderr_]() {
    char chunk[4096];
    while (true) {
      ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      std::string text = util::lossyUtf8(std::string_view(chunk, static_cast<std::size_t>(got)));
      std::lock_guard hold(state->lock);
      state->text += text;
      keepTail(state->text);
    }
    ::close(fd);
    {
      std::lock_guard hold(state->lock);
      state->finished = true;
    }
    state->done.notify_all();
  }).detach();

  running->caught_ = std::make_shared<tools::Caught>();
  running->caught_->stdoutFd = running->stdout_;
  return running;
}

std::optional<std::string> Running::next(const std::atomic<bool>& stop) {
  while (true) {
    if (auto newline = lines_.find('\n'); newline != std::string::npos) {
      std::string_view line(lines_.data(), newline);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      std::string text = util::lossyUtf8(line);
      lines_.erase(0, newline + 1);
      return text;
    }
    caught_->busy.store(false);
    if (ended_) break;
    if (stop.load() && !killed_) {
      killed_ = true;
      ::kill(-pid_, SIGKILL);
    }
    pollfd p{stdout_, POLLIN, 0};
    int ready = ::poll(&p, 1, 50);
    if (ready < 0 && errno == EINTR) continue;
    if (ready != 0) {
      caught_->busy.store(true);
      char chunk[16384];
      while (true) {
        ssize_t got = ::read(stdout_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) ended_ = true;
        else lines_.append(chunk, static_cast<std::size_t>(got));
        break;
      }
      continue;
    }
    if (killed_) ::kill(-pid_, SIGKILL);
  }
  caught_->open.store(false);
  if (!lines_.empty()) {
    std::string text = util::lossyUtf8(lines_);
    lines_.clear();
    return text;
  }
  return std::nullopt;
}

Finished Running::finish() {
  Finished finished;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  ::kill(-pid_, SIGKILL);
  release(pid_);
  finished_ = true;
  if (got == pid_) {
    finished.collected = true;
    if (WIFEXITED(status)) {
      finished.exited = true;
      finished.code = WEXITSTATUS(status);
    }
  }
  {
    std::unique_lock hold(stderr_->lock);
    stderr_->done.wait_for(hold, std::chrono::seconds(2), [&] { return stderr_->finished; });
    finished.stderrText = util::trim(stderr_->text);
  }
  caught_->open.store(false);
  closeFd(stdout_);
  return finished;
}

Running::~Running() {
  if (caught_) caught_->open.store(false);
  closeFd(stdout_);
  if (!finished_ && pid_ > 0) {
    // Let go without collecting: end the group and reap it so nothing is left behind.
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    release(pid_);
  }
}

std::optional<std::pair<bool, std::string>> printedBy(const std::filesystem::path& program,
                                                      const std::vector<std::string>& args, const util::Env& env,
                                                      std::chrono::milliseconds limit, bool withStderr) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  Command command{program, args, std::nullopt, env};
  auto pid = spawn(command, -1, out[1], withStderr ? out[1] : -1, true);
  ::close(out[1]);
  if (!pid) {
    ::close(out[0]);
    return std::nullopt;
  }
  adopt(*pid);
  struct Shared {
    std::mutex lock;
    std::condition_variable done;
    std::string text;
    bool finished = false;
  };
  auto shared = std::make_shared<Shared>();
  std::thread([fd = out[0], shared] {
    std::string text;
    char chunk[4096];
    while (true) {
      ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    std::lock_guard hold(shared->lock);
    shared->text = util::validUtf8(text) ? std::move(text) : std::string();
    shared->finished = true;
    shared->done.notify_all();
  }).detach();

  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (true) {
    pid_t got = ::waitpid(*pid, &status, WNOHANG);
    if (got == *pid) break;
    if ((got < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      ::kill(*pid, SIGKILL);
      while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
      }
      release(*pid);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  release(*pid);
  std::unique_lock hold(shared->lock);
  shared->done.wait(hold, [&] { return shared->finished; });
  bool success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return std::make_pair(success, shared->text);
}

}  // namespace ostrel::providers::process
