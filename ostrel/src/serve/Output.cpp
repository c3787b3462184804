/*
 * Turns a JSON value into one line and holds the lock until the loop ends, so lines from two
 * threads do not mix.
 */
#include "serve/Output.hpp"

#include "util/Json.hpp"

#include <unistd.h>

#include <cerrno>

namespace ostrel::serve {

void Output::write(const nlohmann::json& value) {
  std::string line = util::compact(value);
  line += '\n';
  std::lock_guard hold(lock_);
  std::size_t done = 0;
  // write may accept only part of the line; done marks where to go on.
  while (done < line.size()) {
    ssize_t wrote = ::write(fd_, line.data() + done, line.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace ostrel::serve
