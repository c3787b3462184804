#pragma once
// One child process, started the one way every child of the engine is started (agent programs,
// sandboxed shell commands, probes): with exactly the environment of its command and nothing
// inherited, standard streams it is given or the null device, a process group of its own, the
// default signal state, and SIGKILL when the thread that started it goes. Its group is listed
// among the live groups (process/Children) until the child is collected.
#include "process/Command.hpp"

#include <sys/types.h>

#include <expected>
#include <optional>
#include <system_error>
#include <vector>

namespace ostrel::process {

// Descriptors for the child's fd 0, 1 and 2; -1 is the null device. keep: further descriptors the
// child is handed under their own numbers (every other one is closed on exec).
struct Streams {
  int in = -1;
  int out = -1;
  int err = -1;
  std::vector<int> keep = {};
};

class Child {
 public:
  // Fails with the reason when the program cannot be run (missing, not executable, bad folder).
  static std::expected<Child, std::error_code> start(const Command& command, Streams streams = {});

  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // A child not collected yet is killed with its group and collected.
  ~Child();

  pid_t pid() const { return pid_; }
  // SIGKILL to the whole group.
  void kill() const;
  // The wait status once the child has ended; nothing while it runs. Fails when it cannot be waited for.
  std::expected<std::optional<int>, std::error_code> poll();
  // Blocks until the child ends; its wait status, or nothing when it could not be collected.
  std::optional<int> wait();

 private:
  explicit Child(pid_t pid) : pid_(pid) {}
  void collected();
  pid_t pid_ = -1;
  bool open_ = false;  // started, not collected yet
};

}  // namespace ostrel::process
