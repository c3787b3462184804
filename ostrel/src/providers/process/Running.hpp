#pragma once
// One started agent program: the prompt written to its standard input, its standard output handed
// out line by line, the end of its standard error kept, its process group killed on a stop.
#include "engine/Error.hpp"
#include "tools/mod/Caught.hpp"
#include "providers/process/Command.hpp"
#include <atomic>
#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace ostrel::providers::process {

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

  const tools::SharedCaught& caught() const { return caught_; }
  bool killed() const { return killed_; }
  pid_t pid() const { return pid_; }

  struct Stderr;

private:
  Running() = default;
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string lines_;
  std::shared_ptr<Stderr> stderr_;
  tools::SharedCaught caught_;
  bool ended_ = false;
  bool killed_ = false;
  bool finished_ = false;
};

// Runs a short command with a time limit and gives (success, printed text), or nothing when it
// could not start or did not end in time.
std::optional<std::pair<bool, std::string>> printedBy(const std::filesystem::path& program,
                                                      const std::vector<std::string>& args, const util::Env& env,
                                                      std::chrono::milliseconds limit, bool withStderr);

}  // namespace ostrel::providers::process
