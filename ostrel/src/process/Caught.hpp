#pragma once
// The shared state of a running agent program whose standard output is being read: the tool
// box waits on it so that a call is announced after what the program printed before it.
#include <atomic>
#include <memory>

namespace ostrel::process {

struct Caught {
  int stdoutFd = -1;              // the read end of the program's standard output (pollable)
  std::atomic<bool> busy{false};  // the reader holds bytes whose whole lines it has not handed out yet
  std::atomic<bool> open{true};   // cleared when the output has ended or the program was let go
};

using SharedCaught = std::shared_ptr<Caught>;

}  // namespace ostrel::process
