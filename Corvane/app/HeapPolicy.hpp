#pragma once

namespace Corvane {

// How the C library's allocator gives memory back. By default glibc raises its threshold for
// serving a block by its own mapping each time such a block is freed, up to 32 MiB, so the buffers
// a take's recognisers, readers and meters free land in the heaps of the threads that used them,
// and a heap keeps its pages while one live block sits above them: over 30 takes the studio grew
// by 5.3 MiB a take once each take's work was done (the record soak's figure), 2.4 MiB with this
// policy. The threshold held at its starting 128 KiB keeps every larger block in a mapping of its
// own, returned whole when it is freed (held at 1 MiB, more stayed), and a few heaps shared by all
// threads leave little room for freed pages to pile up. Pages freed beneath a block still in use
// are given back where a piece of work that freed them ends (HeapReturn, in services/).
//
// Eight heaps: start-up runs about as many threads side by side (the main thread making the view,
// the display driver's set-up, the QML loader, the fonts' registration, Qt's plugins...), and with
// two they waited on each other's every allocation, which took 5 to 7 % of the window's first
// frame. The record soak's growth a take was the same with eight as with two.
struct HeapPolicy {
  static constexpr int ownMappingFrom = 128 << 10;
  static constexpr int heaps = 8;
  // The heaps: set at the start of main, before any thread runs, so that every one shares them.
  static void shareHeaps();
  // The threshold held, and with it the one for giving the top of a heap back: set once the
  // window's first frame is shown, before any take. Until then the threshold rises as ever: held
  // from the start, every large buffer the display's driver and the scene graph make and free while
  // they set up was mapped and unmapped anew each time, which took 7 ms of the first frame.
  static void holdThresholds();
};

}  // namespace Corvane
