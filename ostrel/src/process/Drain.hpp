#pragma once
// Reads what a child writes to one pipe on a thread of its own, so the child never blocks on a
// full pipe, and keeps a bounded part of it: the first bytes (up to the cap), or the last ones
// (past the cap, only the last half of it stays, cut at the start of a character).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace ostrel::process {

class Drain {
 public:
  enum class Keep { head, tail };

  // Takes the read end of the pipe and closes it when done.
  Drain(int fd, std::size_t cap, Keep keep);
  ~Drain();
  Drain(const Drain&) = delete;
  Drain& operator=(const Drain&) = delete;

  // Waits up to patience for the end of the output, then stops reading; gives what was kept.
  std::string finish(std::chrono::milliseconds patience);

 private:
  void loop();
  int fd_;
  std::size_t cap_;
  Keep keep_;
  std::string kept_;
  std::atomic<bool> done_{false}, abandon_{false};
  std::thread thread_;
};

}  // namespace ostrel::process
