#pragma once

namespace Corvane {

// How the C library's allocator gives memory back, set at the start of main before any thread
// runs. By default glibc raises its threshold for serving a block by its own mapping each time
// such a block is freed, up to 32 MiB, so the buffers a take's recognisers, readers and meters
// free land in the heaps of the threads that used them, and a heap keeps its pages while one
// live block sits above them: a studio recording all day grew by 10 to 20 MiB a take. The
// threshold held at its starting 128 KiB keeps every larger block in a mapping of its own,
// returned whole when it is freed, and two heaps shared by all threads leave little room for
// freed pages to pile up (at 1 MiB the studio still grew by about 5 MiB a take).
struct HeapPolicy {
  static constexpr int ownMappingFrom = 128 << 10;
  static constexpr int heaps = 2;
  static void apply();
};

}  // namespace Corvane
