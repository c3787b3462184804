#pragma once
// One started agent program: the prompt written to its standard input, its standard output handed
// out line by line, the end of its standard error kept, its process group killed on a stop.
#include "process/Caught.hpp"
#include "process/Child.hpp"
#include "process/Command.hpp"
#include "process/Drain.hpp"
#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace ostrel::process {

struct Finished {
  std::optional<int> code;  // the exit code of a normal exit
  bool exited = false;      // the program exited normally (not by a signal)
  bool collected = false;   // the status could be collected
  std::string stderrText;   // trimmed
};

class Running {
 public:
  static std::expected<std::unique_ptr<Running>, std::error_code> start(const Command& command, std::string input);
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  // The next line of standard output; nothing once it has ended. Kills the group when stop is set.
  std::optional<std::string> next(const std::atomic<bool>& stop);
  // Waits for the program, kills what it left in its group, gives the status and standard error.
  Finished finish();

  const SharedCaught& caught() const { return caught_; }
  bool killed() const { return killed_; }
  pid_t pid() const { return child_.pid(); }

 private:
  Running(Child child, int stdoutFd, int stderrFd);
  Child child_;
  int stdout_ = -1;
  std::string lines_;
  std::unique_ptr<Drain> stderr_;
  SharedCaught caught_;
  bool ended_ = false;
  bool killed_ = false;
};

}  // namespace ostrel::process
