#pragma once

#include <chrono>

namespace Corvane {

// Gives the pages of memory freed in the C library's heaps back to the system once a piece of
// work that freed much of it is done (a take heard and stored, a stage's page replaced). glibc
// hands a heap's pages back on a free only from the heap's top; pages freed beneath a block still
// in use stay resident until malloc_trim looks through every heap for them. Over a day of takes
// they were most of what the studio grew by (the record soak, bench/takes/record-soak.sh: tens of
// megabytes resident one round and not the next). See also HeapPolicy, which sets the heaps up.
namespace HeapReturn {

// On the calling thread, now: for a worker that has just let its work's memory go.
void now();
// On a pooled thread, at the next turn of the main thread's event loop and again `after` from
// then: for the main thread, whose objects are often deleted a little later (a page's items at
// the next turn of the event loop, their nodes and textures at the next frame). Asked again
// before that later return, it runs at the next turn once more and the later return waits until
// `after` from this ask too: the pages freed by what each ask follows go back.
void soon(std::chrono::milliseconds after = std::chrono::milliseconds(250));

}  // namespace HeapReturn

}  // namespace Corvane
