#pragma once
#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>

#include <sys/types.h>

#include "VezuveVor/base/DocumentError.hpp"

namespace VezuveVor {

// The file calls of a durable write, replaceable so that tests can make any step fail.
// Each call follows the system call's convention: -1 and errno on failure.
struct FileCalls {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<ssize_t(int fd, const void* bytes, size_t count)> write;
  std::function<int(int fd)> sync;
  std::function<int(int fd)> close;
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(const char* path)> unlink;
  std::function<unsigned()> random;  // the random part of the temporary name

  // The real system calls and the secure random source.
  static const FileCalls& system();
};

// Writes the bytes to `target` so that it always holds the whole old or the whole new
// document: a temporary file beside it (target name, ".", process id, ".", random number),
// created exclusively and close-on-exec with mode 0644, written completely, flushed, renamed
// over the target, then the folder flushed. A failure removes the temporary file and gives
// DocumentError::io with the system error number; a failing folder flush is ignored.
std::expected<void, DocumentError> writeDurably(std::string_view bytes, const std::filesystem::path& target,
                                                const FileCalls& calls = FileCalls::system());

} // namespace VezuveVor
