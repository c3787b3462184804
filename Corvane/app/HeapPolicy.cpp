#include "HeapPolicy.hpp"

#include <malloc.h>

namespace Corvane {

void HeapPolicy::apply() {
#ifdef __GLIBC__
  // Setting the threshold also turns off its dynamic rise.
  (void)mallopt(M_MMAP_THRESHOLD, ownMappingFrom);
  (void)mallopt(M_ARENA_MAX, heaps);
#endif
}

}  // namespace Corvane
