/*
 * Turns the engine's status codes into AudioError values, guards the narrowing of counts to 32
 * bits, and measures host time. check builds on audioError for calls that report a status, while
 * createError serves calls that returned a null handle.
 */
#include "AudioCore/AudioCore.hpp"

#include <cstdio>
#include <cstdlib>

namespace AudioCore {

std::optional<AudioError> audioError(cv_status status) {
  switch (status) {
    case CV_OK:
    // CV_MORE counts as success here, so a stepping caller must compare the status itself to learn
    // that work remains.
    case CV_MORE:
      return std::nullopt;
    case CV_ERR_IO:
      return AudioError::io;
    case CV_ERR_FORMAT:
      return AudioError::format;
    case CV_ERR_DEVICE:
      return AudioError::device;
    case CV_ERR_ARGUMENT:
      return AudioError::argument;
    case CV_ERR_STATE:
      return AudioError::state;
    case CV_ERR_PERMISSION:
      return AudioError::permission;
    default:
      return AudioError::argument;
  }
}

std::expected<void, AudioError> check(cv_status status) {
  if (auto error = audioError(status)) return std::unexpected(*error);
  return {};
}

// The fallback covers a null handle that came with a success status, so an error is still
// reported.
AudioError createError(cv_status status) { return audioError(status).value_or(AudioError::device); }

std::uint32_t toU32(std::int64_t value) {
  // 4,294,967,295 still passes; 4,294,967,296 or -1 ends the program.
  if (value < 0 || value > 4'294'967'295LL) [[unlikely]] {
    std::fprintf(stderr, "AudioCore: count %lld does not fit an unsigned 32-bit value\n",
                 static_cast<long long>(value));
    std::abort();
  }
  return static_cast<std::uint32_t>(value);
}

void trapNull() {
  std::fputs("AudioCore: the engine returned no handle\n", stderr);
  std::abort();
}

namespace HostTime {
double ticksPerSecond() {
  static const double ticks = cv_host_ticks_per_second();
  return ticks;
}
std::uint64_t now() { return cv_host_now(); }
double milliseconds(std::uint64_t from, std::uint64_t to) {
  // Converting before subtracting gives a negative result instead of unsigned wraparound when to
  // is earlier than from.
  return (static_cast<double>(to) - static_cast<double>(from)) / ticksPerSecond() * 1000.0;
}
}  // namespace HostTime

}  // namespace AudioCore
