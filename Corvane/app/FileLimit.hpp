#pragma once

#include <cstdint>
#include <optional>

namespace Corvane {

// The process's soft limit of open files, raised at start for the many files an episode opens.
struct FileLimit {
  static constexpr std::uint64_t wanted = 10240;
  // The new soft limit: the smaller of the hard limit and `wanted` when the soft limit is
  // below it; none when it stays (it is never lowered).
  static std::optional<std::uint64_t> raisedSoft(std::uint64_t soft, std::uint64_t hard);
  // Reads the limits and raises the soft one; a failure to read leaves both as they are.
  static void raise();
};

}  // namespace Corvane
