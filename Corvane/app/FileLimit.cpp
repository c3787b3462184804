#include "FileLimit.hpp"

#include <algorithm>
#include <sys/resource.h>

namespace Corvane {

std::optional<std::uint64_t> FileLimit::raisedSoft(std::uint64_t soft, std::uint64_t hard) {
  const std::uint64_t target = std::min(hard, wanted);
  if (soft >= target) return std::nullopt;
  return target;
}

void FileLimit::raise() {
  rlimit limits{};
  if (getrlimit(RLIMIT_NOFILE, &limits) != 0) return;
  // RLIM_INFINITY is the largest value of the type, so the smaller of it and `wanted` is right.
  if (const auto soft = raisedSoft(limits.rlim_cur, limits.rlim_max)) {
    limits.rlim_cur = static_cast<rlim_t>(*soft);
    (void)setrlimit(RLIMIT_NOFILE, &limits);
  }
}

}  // namespace Corvane
