#pragma once
// Independent jobs run side by side on a few threads, the calling one among them. Each
// thread takes the next job until none is left; results go wherever a job puts them, so
// callers that keep them by index see them in order, whatever thread ran which.
#include <cstddef>
#include <functional>

namespace cv {

// The threads this process may run on (its CPU affinity), at most `limit`, at least one.
std::size_t usable_threads(std::size_t limit);

// Runs job(index, worker) for every index below `count`, on up to `workers` threads;
// `worker` (below `workers`) names the thread's own scratch state. Returns when every job
// is done; the first exception a job threw is thrown again here.
void side_by_side(std::size_t count, std::size_t workers, const std::function<void(std::size_t, std::size_t)>& job);

}  // namespace cv
