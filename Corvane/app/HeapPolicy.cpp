#include "HeapPolicy.hpp"

#include <malloc.h>

namespace Corvane {

void HeapPolicy::shareHeaps() {
#ifdef __GLIBC__
  (void)mallopt(M_ARENA_MAX, heaps);
#endif
}

void HeapPolicy::holdThresholds() {
#ifdef __GLIBC__
  // Setting either turns off the dynamic rise of both; the one for the top of a heap goes back to
  // its starting 128 KiB (the same figure), wherever the rise had taken it.
  (void)mallopt(M_MMAP_THRESHOLD, ownMappingFrom);
  (void)mallopt(M_TRIM_THRESHOLD, ownMappingFrom);
#endif
}

}  // namespace Corvane
