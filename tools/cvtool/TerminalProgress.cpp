#include "TerminalProgress.hpp"

#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace cvtool {

TerminalProgress::TerminalProgress(std::string_view label) : label_(label), terminal_(::isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress() {
  if (shown_ >= 0) std::fputc('\n', stderr);
}

void TerminalProgress::show(double fraction) {
  if (!terminal_ || !(fraction >= 0)) return;
  const int percent = static_cast<int>(std::floor(std::fmin(fraction, 1.0) * 100));
  std::lock_guard held(lock_);
  // Steps of several jobs can come out of order; the line only moves forward.
  if (percent <= shown_) return;
  shown_ = percent;
  std::fprintf(stderr, "\r%.*s %3d%%", static_cast<int>(label_.size()), label_.data(), percent);
  std::fflush(stderr);
}

}  // namespace cvtool
