/*
 * Reads a descriptor on its own thread, keeps a capped part of the text and closes the descriptor
 * at the end. finish gives the loop some time, then abandons it, joins the thread and hands the
 * text out.
 */
#include "process/Drain.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ostrel::process {

Drain::Drain(int fd, std::size_t cap, Keep keep) : fd_(fd), cap_(cap), keep_(keep), thread_([this] { loop(); }) {}

Drain::~Drain() { finish(std::chrono::milliseconds(0)); }

void Drain::loop() {
  char chunk[16384];
  while (!abandon_.load()) {
    pollfd p{fd_, POLLIN, 0};
    // The timeout lets the loop notice abandon_ when no data comes.
    int ready = ::poll(&p, 1, 25);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    std::size_t got = static_cast<std::size_t>(n);
    if (keep_ == Keep::head) {
      // With cap 100 and 90 kept, a read of 30 adds 10. Later output is still read, so the writer
      // doesn't block.
      std::size_t room = cap_ - std::min(cap_, kept_.size());
      kept_.append(chunk, std::min(room, got));
    } else {
      kept_.append(chunk, got);
      if (kept_.size() > cap_) {
        // With cap 100 and 120 kept, 70 bytes go and 50 stay; the cut then moves past UTF-8
        // continuation bytes to the start of a character.
        std::size_t cut = kept_.size() - cap_ / 2;
        while (cut < kept_.size() && (static_cast<unsigned char>(kept_[cut]) & 0xC0) == 0x80) ++cut;
        kept_.erase(0, cut);
      }
    }
  }
  ::close(fd_);
  done_.store(true);
}

std::string Drain::finish(std::chrono::milliseconds patience) {
  if (thread_.joinable()) {
    auto until = std::chrono::steady_clock::now() + patience;
    while (!done_.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    abandon_.store(true);
    thread_.join();
  }
  return std::move(kept_);
}

}  // namespace ostrel::process
