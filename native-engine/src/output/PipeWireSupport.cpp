/*
 * Threads that race here wait until the first caller's pw_init has returned.
 */
#include "output/PipeWireSupport.hpp"

#include <pipewire/pipewire.h>

#include <mutex>

namespace cv {

void pipewire_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

}  // namespace cv
