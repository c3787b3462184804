#pragma once
// The engine's error type and the conventions every AudioCore wrapper follows.
#include <cstdint>
#include <expected>
#include <optional>

#include "cv_core.h"

namespace AudioCore {

// What went wrong in an engine call. Carries no message: screens word their own.
enum class AudioError { io, format, device, argument, state, permission };

// nil for success (0 and 1); -1..-6 map in order; any other status is `argument`.
std::optional<AudioError> audioError(cv_status status);

// Success for 0 and 1, otherwise the mapped error. Every wrapper passes the statuses
// of the engine's functions through it.
std::expected<void, AudioError> check(cv_status status);

// The error of a create function's out-status when the handle came back null: the
// mapped error, or `device` when the status claims success.
AudioError createError(cv_status status);

// A count the engine takes as unsigned 32-bit; a negative value or one past
// 4,294,967,295 is a programming error and stops the program.
std::uint32_t toU32(std::int64_t value);

[[noreturn]] void trapNull();

// Stops the program when an engine create function without a failure status gave null.
template <class T>
T* required(T* handle) {
  if (handle == nullptr) [[unlikely]]
    trapNull();
  return handle;
}

// The host clock of the engine's time stamps.
namespace HostTime {
double ticksPerSecond();
std::uint64_t now();
// (to - from) in milliseconds; negative when `to` is earlier.
double milliseconds(std::uint64_t from, std::uint64_t to);
}  // namespace HostTime

}  // namespace AudioCore
