/*
 * Connects a child to three pipes and serves each in its own way: a detached thread writes the
 * prompt, the caller pulls standard output through next, and a Drain collects standard error. Call
 * next until it gives nothing and then finish, since finish waits for the child without reading
 * standard output, and a child blocked on a full pipe would not exit. The shared Caught object
 * shows others the state of the output: busy is set before a read and cleared once no whole line
 * is left in the buffer.
 */
#include "process/Running.hpp"

#include "util/Text.hpp"
#include "util/Errno.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace ostrel::process {

namespace {

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Past 16000 bytes of standard error only the last 8000 stay.
constexpr std::size_t stderrCap = 16000;

}  // namespace

Running::Running(Child child, int stdoutFd, int stderrFd)
    : child_(std::move(child)),
      stdout_(stdoutFd),
      stderr_(std::make_unique<Drain>(stderrFd, stderrCap, Drain::Keep::tail)),
      caught_(std::make_shared<Caught>()) {
  caught_->stdoutFd = stdout_;
}

std::expected<std::unique_ptr<Running>, std::error_code> Running::start(const Command& command, std::string input) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return std::unexpected(lastError());
  if (::pipe2(out, O_CLOEXEC) != 0) {
    auto e = lastError();
    ::close(in[0]);
    ::close(in[1]);
    return std::unexpected(e);
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    auto e = lastError();
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    return std::unexpected(e);
  }
  // The child has its own copies of these ends. If the parent kept out[1] or err[1] open, its
  // readers would never see the end of the output.
  auto child = Child::start(command, Streams{in[0], out[1], err[1]});
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (!child) {
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    return std::unexpected(child.error());
  }
  std::unique_ptr<Running> running(new Running(std::move(*child), out[0], err[0]));

  // Runs on its own thread because a child may fill its output pipe before it has read a long
  // prompt; writing here would leave both sides waiting. The close, also reached after a failed
  // write, gives the child its end of input.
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
  return running;
}

std::optional<std::string> Running::next(const std::atomic<bool>& stop) {
  while (true) {
    // Buffered lines go out before the stop flag is looked at, so lines already read are still
    // delivered after a stop.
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
      child_.kill();
    }
    pollfd p{stdout_, POLLIN, 0};
    // The 50 ms limit lets a stop be noticed while the child prints nothing.
    int ready = ::poll(&p, 1, 50);
    if (ready < 0 && errno == EINTR) continue;
    if (ready != 0) {
      caught_->busy.store(true);
      char chunk[16384];
      while (true) {
        ssize_t got = ::read(stdout_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0)
          ended_ = true;
        else
          lines_.append(chunk, static_cast<std::size_t>(got));
        break;
      }
      continue;
    }
    if (killed_) child_.kill();
  }
  caught_->open.store(false);
  // Output that ends without a newline still gives a last line; a trailing carriage return stays
  // on this one.
  if (!lines_.empty()) {
    std::string text = util::lossyUtf8(lines_);
    lines_.clear();
    return text;
  }
  return std::nullopt;
}

Finished Running::finish() {
  Finished finished;
  auto status = child_.wait();
  child_.kill();  // whatever it left behind in its group
  if (status) {
    finished.collected = true;
    // Death by a signal leaves collected true, exited false and code empty.
    if (WIFEXITED(*status)) {
      finished.exited = true;
      finished.code = WEXITSTATUS(*status);
    }
  }
  finished.stderrText = util::trim(util::lossyUtf8(stderr_->finish(std::chrono::seconds(2))));
  caught_->open.store(false);
  closeFd(stdout_);
  return finished;
}

Running::~Running() {
  // Let go without collecting: the child ends with its group and is reaped when child_ goes.
  if (caught_) caught_->open.store(false);
  closeFd(stdout_);
}

}  // namespace ostrel::process
