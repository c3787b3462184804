#pragma once
// Progress of a long command on standard error, only when that is a terminal, and only when the
// whole percentage changes.
#include <mutex>
#include <string_view>

namespace cvtool {

class TerminalProgress {
 public:
  explicit TerminalProgress(std::string_view label);
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;
  // Ends the line when anything was shown.
  ~TerminalProgress();

  // A fraction from 0 to 1; may be called from several threads.
  void show(double fraction);

 private:
  std::string_view label_;
  bool terminal_;
  std::mutex lock_;
  int shown_ = -1;
};

}  // namespace cvtool
