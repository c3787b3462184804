#pragma once
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "VezuveVor/base/DocumentError.hpp"

namespace VezuveVor {

class Folder;

// The file calls of a durable write, replaceable so that tests can make any step fail. Names
// are relative to the folder descriptor `dir`. Each call follows the system call's convention:
// -1 and errno on failure.
struct FileCalls {
  std::function<int(int dir, const char* name, int flags, mode_t mode)> open;
  std::function<ssize_t(int fd, const void* bytes, size_t count)> write;
  std::function<int(int fd)> sync;
  std::function<int(int fd)> close;
  std::function<int(int dir, const char* from, const char* to)> rename;
  std::function<int(int dir, const char* name)> unlink;
  std::function<unsigned()> random;  // the random part of the temporary name

  // The real system calls and the secure random source.
  static const FileCalls& system();
};

// Writes the bytes to `name` in `folder` so that it always holds the whole old or the whole new
// document: a temporary file beside it (name, ".", process id, ".", random number), created
// exclusively and close-on-exec with mode 0644, written completely, flushed, renamed over the
// target, then the folder flushed. A failure removes the temporary file and gives
// DocumentError::io with the system error number; a failing folder flush is ignored.
std::expected<void, DocumentError> writeDurably(std::string_view bytes, const Folder& folder, std::string_view name,
                                                const FileCalls& calls = FileCalls::system());
// The same in the folder of `target`, opened by its path.
std::expected<void, DocumentError> writeDurably(std::string_view bytes, const std::filesystem::path& target,
                                                const FileCalls& calls = FileCalls::system());

// The process id in the name of a durable write's temporary file for `target`
// (target, ".", digits, ".", digits); nothing for any other name.
std::optional<long> temporaryWriter(std::string_view name);

}  // namespace VezuveVor
